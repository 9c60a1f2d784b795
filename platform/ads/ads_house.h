// House adverts, the desktop's advertising backend: the "video" placement loads for a moment after
// initialisation (and again after each showing), then shows a full-screen card about the game with
// a countdown; the card's close button works once the countdown has run out. In test mode the card
// is marked "TEST". The countdown runs in real time, so it goes on while the game is paused.
#pragma once

#include <memory>

#include "platform/ads/ads.h"

namespace platform {

struct HouseAdvertOptions {
  double loadSeconds = 1.0;       // from initialisation, or a closed card, to the next ready advert
  double countdownSeconds = 5.0;  // how long the card stays before it can be closed
};

class HouseAdvertising final : public AdvertisingService {
 public:
  explicit HouseAdvertising(HouseAdvertOptions options = {});
  ~HouseAdvertising() override;

  void Initialize(std::string_view gameId, bool testMode) override;
  bool IsReady(std::string_view placementId) override;
  void Show(std::string_view placementId) override;

  bool isShowing() const;
  bool testMode() const { return testMode_; }
  int shownCount() const { return shownCount_; }

 private:
  struct Card;
  void Closed();

  HouseAdvertOptions options_;
  bool initialized_ = false;
  bool testMode_ = false;
  double readyAt_ = 0;  // realtimeSinceStartup, seconds
  int shownCount_ = 0;
  std::shared_ptr<Card> card_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform

// The advertising service: initialised with a game identifier and a test-mode flag; a placement
// becomes ready once its advert has loaded, and showing it covers the game until the player
// closes it. The game reaches it through Advertising, which forwards to the service installed for
// this run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The one placement the game shows: a full-screen video advert.
inline constexpr std::string_view kVideoPlacement = "video";

class AdvertisingService {
 public:
  virtual ~AdvertisingService() = default;
  virtual void Initialize(std::string_view gameId, bool testMode) = 0;
  virtual bool IsReady(std::string_view placementId) = 0;
  // Shows the placement if it is ready; otherwise nothing happens (with a warning).
  virtual void Show(std::string_view placementId) = 0;
};

class Advertising {
 public:
  // The service for the running engine (replacing any earlier one); null removes it.
  static void Install(std::shared_ptr<AdvertisingService> service);
  static AdvertisingService* Service();

  // Without an installed service nothing is ever ready; Initialize says so once.
  static void Initialize(std::string_view gameId, bool testMode);
  static bool IsReady(std::string_view placementId);
  static void Show(std::string_view placementId);
};

}  // namespace platform

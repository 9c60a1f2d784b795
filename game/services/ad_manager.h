// Starts the advertising service and shows a full-screen video advert when the UI manager asks for
// one, as soon as it is ready. One per run; it survives scene loads.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class AdManager : public engine::Component {
 public:
  static inline AdManager* Instance = nullptr;

  // Configured: the advertising service's game identifiers, and whether it runs in test mode.
  std::string GameIdAndroid;
  std::string GameIdIOS;  // configured for the other edition; nothing reads it
  bool TestMode = true;
  std::string gameID;  // the identifier in use

  // Returns at once; the advert shows once the "video" placement is ready, however long that takes.
  void ShowAd();

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowAdWhenReady();
};

}  // namespace game

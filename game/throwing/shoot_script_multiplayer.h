// The shooter: turns taps into throws. So far it holds the throw gate (paused, allowed to shoot)
// that the session opens and closes, and stops throwing when a stage ends.
#pragma once

#include "engine/core/component.h"

namespace game {

class ShootScriptMultiplayer : public engine::Component {
 public:
  static inline ShootScriptMultiplayer* Instance = nullptr;
  static inline bool CanShoot = true;  // process-wide, kept across games

  bool isPaused = true;

  // Ends throwing for the stage: no shots, and the throw button hidden and deaf to touches.
  void StopProjectile();

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game

// The game-wide switches of one game: game over, the player's input pause and the rat drag bonus.
// So far it only holds the shot-denial routine that a cleared stage stops.
#pragma once

#include "engine/core/component.h"

namespace game {

class MainControllerMultiplayer : public engine::Component {
 public:
  static inline MainControllerMultiplayer* Instance = nullptr;

  // Called by the session when its time is up; the end-of-game screens are not part of the game yet.
  virtual void GameOver() {}
  void StopSwipeCooldown() { StopRoutine(SwipeCooldown); }

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

 protected:
  engine::RoutineHandle SwipeCooldown;
};

}  // namespace game

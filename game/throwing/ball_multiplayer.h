// A second hit handler for balls: the homing ball's hit table applied to whatever its trigger
// volume touches, with no target, no hit cues and no cooldown. It acts wherever a ball template
// carries it; in a room it sends its own smash, score and return calls for what it touches.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "game/session/variable_assets.h"

namespace game {

class BallMultiplayer : public engine::Component {
 public:
  static constexpr float DestroyTime = 3.0f;         // seconds after it starts, in any case
  static constexpr float kDestroyAfterHit = 0.1f;    // after a contact that acted
  static constexpr float kDestroyAfterBelt = 0.05f;  // after touching the belt's colliders

  std::shared_ptr<BoolSO> IsSingleplayer;  // configured; read at every contact

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Routine DestroyAfter(float seconds);
};

}  // namespace game

// The burst a smash switches on: it pops out big within a few hundredths of a second, spins and
// shrinks away, instead of standing still as a star until the prop goes back to its pool.
#pragma once

#include "engine/core/component.h"

namespace game {

class SmashBurstPop : public engine::Component {
 public:
  static constexpr float kGrowSeconds = 0.07f;
  static constexpr float kShrinkSeconds = 0.28f;
  static constexpr float kLargest = 1.4f;  // times its mesh's size
  static constexpr float kSpin = 260.0f;   // degrees a second

  // Its scale `seconds` after the smash: up to kLargest, then down to nothing.
  static float ScaleAt(float seconds);

  void OnEnable() override;
  void LateUpdate() override;

 private:
  double startedAt_ = 0;
};

}  // namespace game

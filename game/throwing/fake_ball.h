// The ball that shows another player's throw: it starts at that player's camera and flies in a
// straight line along their throw direction until it is far from this player's camera. It never
// touches props; the thrower's peer decides the hit.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class FakeBall : public engine::Component {
 public:
  static constexpr float kMaxCameraDistance = 20.0f;  // metres

  engine::Vector3 direction;  // the thrower's ray direction, a unit vector
  float speed = 30.0f;        // metres per second

  void Update() override;
};

}  // namespace game

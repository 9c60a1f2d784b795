// Diagnostics: logs its object's rigid-body velocity and angular velocity every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class ObjectKinematicDisplay : public engine::Component {
 public:
  void Update() override;

  engine::Vector3 objectVelocity;

 private:
  bool warnedNoBody_ = false;
};

}  // namespace game

// Moves the belt: carries the bodies touching its surface along the belt at its current speed,
// scrolls the surface texture with the speed, and lets the speed follow the game's target speed.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Rigidbody;
class MeshRenderer;
}  // namespace engine

namespace game {

class ConveyorScript : public engine::Component {
 public:
  bool conveyorOn = true;
  float conveyorDriveSpeed = 1.0f;
  bool lockOrientationOfCollidingObjects = false;
  float conveyorSpeed = 0.0f;
  float previousConveyorSpeed = 0.0f;
  float conveyorBeltMaterialOffsetConstant = 1.0f;  // texture scroll per unit of speed per second

  static inline engine::Vector3 conveyorDirectionVector{};  // the belt's local up axis, in world space

  float materialOffset() const { return conveyorBeltMaterialOffset; }
  int bodiesOnConveyor() const { return static_cast<int>(listOfRigidbodiesOnConveyor.size()); }

  void Start() override;
  void OnCollisionEnter(engine::Collision& collision) override;
  void OnCollisionExit(engine::Collision& collision) override;

 private:
  engine::Routine MoveBelt();
  void UpdateDirection();

  engine::Vector3 conveyorVelocityVector{};
  engine::Vector3 previousDirection{};  // the direction the carried bodies were last given
  float conveyorBeltMaterialOffset = 0.0f;
  std::vector<engine::Handle<engine::Rigidbody>> listOfRigidbodiesOnConveyor;
};

}  // namespace game

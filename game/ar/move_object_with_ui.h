// Step-wise moves and turns of an object for another set of on-screen buttons, with the opposite
// sign convention to ARBeltController's moves: right is along the object's own right axis.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class MoveObjectWithUI : public engine::Component {
 public:
  static constexpr float kTurnDegrees = 5.0f;

  engine::Handle<engine::GameObject> Belt;
  float movementModifier = 0.1f;  // metres a press moves it

  void MoveRight();
  void MoveLeft();
  void MoveUp();
  void MoveDown();
  void RotateRight();
  void RotateLeft();

 private:
  void Move(engine::Vector3 axis);
};

}  // namespace game

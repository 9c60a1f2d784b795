/*
 * Shifts Belt in world space along its own right or forward axis and turns it about its own up
 * axis, one step per call; without a Belt the calls do nothing.
 */
#include "game/ar/move_object_with_ui.h"

namespace game {

// A unit axis at the default movementModifier of 0.1 shifts the position by 0.1.
void MoveObjectWithUI::Move(engine::Vector3 axis) {
  if (engine::GameObject* belt = Belt.get())
    belt->transform().SetPosition(belt->transform().position() + axis * movementModifier);
}

void MoveObjectWithUI::MoveRight() {
  if (engine::GameObject* belt = Belt.get()) Move(belt->transform().right());
}
void MoveObjectWithUI::MoveLeft() {
  if (engine::GameObject* belt = Belt.get()) Move(-belt->transform().right());
}
// Up and down follow the forward axis, so the belt's height changes only when it is tilted.
void MoveObjectWithUI::MoveUp() {
  if (engine::GameObject* belt = Belt.get()) Move(belt->transform().forward());
}
void MoveObjectWithUI::MoveDown() {
  if (engine::GameObject* belt = Belt.get()) Move(-belt->transform().forward());
}
void MoveObjectWithUI::RotateRight() {
  if (engine::GameObject* belt = Belt.get())
    belt->transform().Rotate({0, kTurnDegrees, 0}, engine::Space::Self);
}
void MoveObjectWithUI::RotateLeft() {
  if (engine::GameObject* belt = Belt.get())
    belt->transform().Rotate({0, -kTurnDegrees, 0}, engine::Space::Self);
}

}  // namespace game

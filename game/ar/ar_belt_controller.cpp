/*
 * Carries out the placement steps on the object held in Belt, which each method looks up afresh
 * and leaves alone when it is gone. The hint methods go through ShowHint and the four move buttons
 * through Move. PlaceInView works apart from these, setting position and heading outright from the
 * main camera.
 */
#include "game/ar/ar_belt_controller.h"

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/physics/physics.h"
#include "engine/ui/text.h"
#include "platform/ar/ar_session.h"
#include "platform/gestures/gestures.h"

namespace game {

namespace {

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

// Each picture is compared with the wanted one, so showing one hides the other three; a null
// picture hides them all.
void ARBeltController::ShowHint(engine::GameObject* picture, const char* text) {
  for (const auto* image : {&MoveSidesImage, &MoveUpDownImage, &PinchImage, &RotateImage})
    Show(*image, image->get() == picture);
  if (engine::Text* indicator = IndicatorText.get()) indicator->text = text;
}

// The drag plane set here stays in force through the scale and rotation steps, which don't touch
// it.
void ARBeltController::ChangeToPosition() {
  ShowHint(MoveSidesImage.get(), kPositionText);
  if (engine::GameObject* belt = Belt.get())
    if (auto* drag = belt->GetComponent<platform::DragGesture>())
      drag->plane = platform::DragPlane::Horizontal;
}

void ARBeltController::ChangeToMoveUpDown() {
  // Its own picture: the sideways one would tell the player the wrong way to drag.
  ShowHint(MoveUpDownImage.get(), kMoveUpDownText);
  if (engine::GameObject* belt = Belt.get())
    if (auto* drag = belt->GetComponent<platform::DragGesture>()) drag->plane = platform::DragPlane::Vertical;
}

void ARBeltController::ChangeToScale() {
  ShowHint(PinchImage.get(), kScaleText);
}

void ARBeltController::ChangeToRotation() {
  ShowHint(RotateImage.get(), kRotationText);
}

void ARBeltController::SetStatic() {
  if (engine::GameObject* belt = Belt.get()) belt->isStatic = true;
}

// With the default modifier, a belt at x = 2 whose right axis is (1, 0, 0) goes to x = 1.9 on
// MoveRight.
void ARBeltController::Move(engine::Vector3 axis) {
  if (engine::GameObject* belt = Belt.get())
    belt->transform().SetPosition(belt->transform().position() + axis * movementModifier);
}

void ARBeltController::MoveRight() {
  if (engine::GameObject* belt = Belt.get()) Move(-belt->transform().right());
}
void ARBeltController::MoveLeft() {
  if (engine::GameObject* belt = Belt.get()) Move(belt->transform().right());
}
// On a level belt this slides it along the ground; its height doesn't change.
void ARBeltController::MoveUp() {
  if (engine::GameObject* belt = Belt.get()) Move(-belt->transform().forward());
}
void ARBeltController::MoveDown() {
  if (engine::GameObject* belt = Belt.get()) Move(belt->transform().forward());
}
// Turns add up about the belt's own axis, so 72 presses make a full circle.
void ARBeltController::RotateRight() {
  if (engine::GameObject* belt = Belt.get())
    belt->transform().Rotate({0, kTurnDegrees, 0}, engine::Space::Self);
}
void ARBeltController::RotateLeft() {
  if (engine::GameObject* belt = Belt.get())
    belt->transform().Rotate({0, -kTurnDegrees, 0}, engine::Space::Self);
}

void ARBeltController::PlaceInView() {
  engine::GameObject* belt = Belt.get();
  engine::Camera* camera = engine::Camera::main();
  if (!belt || !camera) return;
  const engine::Vector2 screen = engine::Engine::Current()->screenSize();
  // Aims through the middle of the screen: 540, 960 on a 1080 by 1920 display.
  const engine::Ray view = camera->ScreenPointToRay({screen.x / 2, screen.y / 2, 0});
  engine::Vector3 spot;
  bool found = false;
  // Other objects along the ray are passed over by name, so the belt itself can't be taken for the
  // surface.
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(view))
    if (hit.gameObject && hit.gameObject->name == platform::ARSession::kSurfacePlaneName) {
      spot = hit.point;
      found = true;
      break;
    }
  if (!found) {
    platform::ARSession* session = engine::FindObjectOfType<platform::ARSession>();
    // With no surface to fall back on, the belt keeps its position and rotation.
    if (!session || session->surfaces().empty()) return;
    spot = session->surfaces().front().center;
  }
  // Only the yaw is taken, so a phone tilted down 40 degrees and turned 90 gives an upright belt
  // turned 90.
  const float yaw = camera->transform().eulerAngles().y;
  belt->transform().SetPositionAndRotation(spot, engine::Quaternion::Euler(0, yaw, 0));
}

}  // namespace game

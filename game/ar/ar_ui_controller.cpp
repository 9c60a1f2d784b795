/*
 * Drives the belt and the placement panels at both ends of the guided placement: finding a surface
 * wakes the belt and starts the tutorial's move step, and confirming the placement hides the
 * panels.
 */
#include "game/ar/ar_ui_controller.h"

#include "game/ar/ar_belt_controller.h"
#include "game/ar/progression_controller.h"
#include "game/session/missing_reference.h"

namespace game {

namespace {
void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}
}  // namespace

void ARUIController::OnSurfaceDetected() {
  if (ARBeltController* belts = ARBeltController::Instance) {
    if (engine::GameObject* belt = belts->Belt.get()) {
      belt->SetActive(true);
      // The tutorial's steps are about to move the belt, so it must not count as static.
      belt->isStatic = false;
    }
  } else {
    LogMissing("ARBeltController.Instance");
  }
  Show(TextPanel, false);
  Show(PlacementText, true);
  if (ProgressionController* tutorial = ProgressionController::Instance)
    tutorial->SetMoveButtonToHighlight();
  else
    LogMissing("ProgressionController.Instance");
}

void ARUIController::OnPlaceButtonClicked() {
  Show(PlacementText, false);
  Show(PlacementPanel, false);
}

}  // namespace game

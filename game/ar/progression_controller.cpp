/*
 * Runs the guided placement as a small state machine around Show, which lays out one step: it
 * rewires the step buttons and Play, repaints pictures and lines, and calls the two belt managers.
 * Show gives Play a single listener that opens nextPlacementStage, so repeated presses walk
 * forward until Finish closes the tutorial, while a step button reopens its own step. Awake enters
 * Place, where Play is hidden, so the change to MoveSides has to come from elsewhere, as
 * ARUIController::OnSurfaceDetected does.
 */
#include "game/ar/progression_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ar/ar_belt_controller.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/ar/ar_ui_controller.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/session/missing_reference.h"

namespace game {

namespace {

constexpr const char* kUIScene = "UI";

// Logs a missing instance and returns null, so a caller skips that one call and carries on with
// the rest of its step.
ARBeltController* Belts() {
  if (!ARBeltController::Instance) LogMissing("ARBeltController.Instance");
  return ARBeltController::Instance;
}

ConveyorBeltManager* BeltManager() {
  if (!ConveyorBeltManager::Instance) LogMissing("ConveyorBeltManager.Instance");
  return ConveyorBeltManager::Instance;
}

}  // namespace

// These are defaults in public members. The click handlers made in Attach look the member up at
// click time, so an action replaced later takes effect without attaching again, and an emptied one
// is skipped.
ProgressionController::ProgressionController() {
  PlaceButtonAction = [] {
    engine::SceneManager& scenes = engine::Engine::Current()->scenes();
    if (engine::Scene* active = scenes.GetActiveScene()) scenes.LoadScene(active->name());
  };
  PositionButtonAction = [] {
    if (ARBeltController* belts = Belts()) belts->ChangeToPosition();
    if (ConveyorBeltManager* belt = BeltManager()) belt->EnableDrag();
  };
  ScaleButtonAction = [] {
    if (ARBeltController* belts = Belts()) belts->ChangeToScale();
    if (ConveyorBeltManager* belt = BeltManager()) belt->EnableScale();
  };
  RotationButtonAction = [] {
    if (ARBeltController* belts = Belts()) belts->ChangeToRotation();
    if (ConveyorBeltManager* belt = BeltManager()) belt->EnableRotation();
  };
}

// The Place value set here lasts only until the call below, in which Show moves nextPlacementStage
// on to MoveSides.
void ProgressionController::Awake() {
  Instance = this;
  nextPlacementStage = PlacementStage::Place;
  SetPlaceButtonToHighlight();
}

void ProgressionController::OnDestroy() {
  // Compared first, so that a controller destroyed after a newer one woke does not clear the newer
  // one's registration.
  if (Instance == this) Instance = nullptr;
}

void ProgressionController::SetPlaceButtonToHighlight() {
  Show(PlacementStage::Place);
}
void ProgressionController::SetMoveButtonToHighlight() {
  Show(PlacementStage::MoveSides);
}
void ProgressionController::SetMoveUpDownMovement() {
  Show(PlacementStage::MoveUpDown);
}
void ProgressionController::SetScaleButtonToHighlight() {
  Show(PlacementStage::Scale);
}
void ProgressionController::SetRotationButtonToHighlight() {
  Show(PlacementStage::Rotate);
}

// Changes only the alpha of each line, from 0 to 1, and keeps its colour; a line without an image
// is skipped.
void ProgressionController::SetLinesColors(float linePlaceMove, float lineMoveScale, float lineScaleRotate) {
  const std::pair<const engine::Handle<engine::Image>*, float> lines[] = {
      {&LineImagePlaceMove, linePlaceMove},
      {&LineImageMoveScale, lineMoveScale},
      {&LineImageScaleRotate, lineScaleRotate}};
  for (auto [line, alpha] : lines)
    if (engine::Image* image = line->get()) image->color = image->color.WithAlpha(alpha);
}

// At the rotate step the next press ends the tutorial, which is why the caption changes to
// kPlayText there.
void ProgressionController::ChangePlayButtonText(bool isRotation) {
  engine::Button* play = Play.get();
  engine::Text* caption = play ? play->caption() : nullptr;
  if (caption) caption->text = isRotation ? kPlayText : kNextText;
}

// Adds a listener without removing earlier ones. Show clears Play's listeners first; without that,
// one press would also run the steps wired before.
void ProgressionController::ChangePlayButtonAction(PlacementStage placementStage) {
  engine::Button* play = Play.get();
  if (!play) return;
  std::function<void()> entry;
  switch (placementStage) {
    case PlacementStage::Place:
      entry = [this] { SetPlaceButtonToHighlight(); };
      break;
    case PlacementStage::MoveSides:
      entry = [this] { SetMoveButtonToHighlight(); };
      break;
    case PlacementStage::MoveUpDown:
      entry = [this] { SetMoveUpDownMovement(); };
      break;
    case PlacementStage::Scale:
      entry = [this] { SetScaleButtonToHighlight(); };
      break;
    case PlacementStage::Rotate:
      entry = [this] { SetRotationButtonToHighlight(); };
      break;
    case PlacementStage::Final:
      entry = [this] { Finish(); };
      break;
    // None has no step to open, so Play's listeners stay as they are.
    default:
      return;
  }
  play->onClick.AddListener(std::move(entry));
}

engine::Button* ProgressionController::ButtonOf(StepButton button) const {
  switch (button) {
    case kPlace:
      return Place.get();
    case kMove:
      return Move.get();
    case kScale:
      return Scale.get();
    case kRotate:
      return Rotate.get();
    default:
      return nullptr;
  }
}

const std::vector<std::string>& ProgressionController::PicturesOf(StepButton button) const {
  if (button == kPlace) return PlaceButtonBackgrounds;
  if (button == kRotate) return RotationButtonBackgrounds;
  return MiddleButtonBackgrounds;
}

// The id from AddListener is kept in listeners_, which lets Detach remove exactly this handler and
// leave other listeners on the button alone.
void ProgressionController::Attach(StepButton button) {
  engine::Button* target = ButtonOf(button);
  if (!target || listeners_[button] != 0) return;  // a button carries the tutorial's handler once
  std::function<void()> handler;
  switch (button) {
    case kPlace:
      // Unlike the handlers below, this one opens no step after its action, whose default reloads
      // the scene.
      handler = [this] {
        if (PlaceButtonAction) PlaceButtonAction();
      };
      break;
    case kMove:
      // The action runs before the step is shown. Pressing Move during MoveUpDown goes back to
      // MoveSides, so Play then leads through MoveUpDown again.
      handler = [this] {
        if (PositionButtonAction) PositionButtonAction();
        SetMoveButtonToHighlight();
      };
      break;
    case kScale:
      handler = [this] {
        if (ScaleButtonAction) ScaleButtonAction();
        SetScaleButtonToHighlight();
      };
      break;
    case kRotate:
      handler = [this] {
        if (RotationButtonAction) RotationButtonAction();
        SetRotationButtonToHighlight();
      };
      break;
    default:
      return;
  }
  listeners_[button] = target->onClick.AddListener(std::move(handler));
}

// The id is reset even if the button no longer exists, so a later Attach is not blocked by a stale
// one.
void ProgressionController::Detach(StepButton button) {
  if (engine::Button* target = ButtonOf(button); target && listeners_[button] != 0)
    target->onClick.RemoveListener(listeners_[button]);
  listeners_[button] = 0;
}

// A sprite list too short for the role leaves the sprite unchanged, but the scale is still
// applied. Setting it in both cases brings a reopened step back from kDoneScale to full size.
void ProgressionController::Picture(StepButton button, int role) {
  engine::Button* target = ButtonOf(button);
  if (!target) return;
  const std::vector<std::string>& pictures = PicturesOf(button);
  if (auto* image = target->GetComponent<engine::Image>(); image && role < static_cast<int>(pictures.size()))
    image->sprite = pictures[role];
  const float scale = role == kDone ? kDoneScale : 1.0f;
  target->transform().SetLocalScale({scale, scale, scale});
}

// Takes the tutorial to any step from Place to Rotate, forwards or back. Show(Scale), for example,
// attaches Scale's handler, detaches Rotate's, sets the line alphas to 1, 1 and 0.5, marks Place
// and Move as done, and leaves Play opening Rotate.
void ProgressionController::Show(PlacementStage step) {
  struct StepLayout {
    StepButton button;  // the step's own button
    int lines[3];       // opacities in tenths; -1: left as they are
    int roles[kStepButtons];
    PlacementStage next;
  };
  StepLayout layout{};
  switch (step) {
    case PlacementStage::Place:
      layout = {kPlace, {-1, -1, -1}, {kCurrent, kAhead, kAhead, kAhead}, PlacementStage::MoveSides};
      break;
    case PlacementStage::MoveSides:
      layout = {kMove, {10, 5, 5}, {kDone, kCurrent, kAhead, kAhead}, PlacementStage::MoveUpDown};
      break;
    // Both move steps belong to the Move button and look the same; they differ in the step that
    // follows and in the hooks called at the end.
    case PlacementStage::MoveUpDown:
      layout = {kMove, {10, 5, 5}, {kDone, kCurrent, kAhead, kAhead}, PlacementStage::Scale};
      break;
    case PlacementStage::Scale:
      layout = {kScale, {10, 10, 5}, {kDone, kDone, kCurrent, kAhead}, PlacementStage::Rotate};
      break;
    case PlacementStage::Rotate:
      layout = {kRotate, {10, 10, 10}, {kDone, kDone, kDone, kCurrent}, PlacementStage::Final};
      break;
    // None and Final have no layout and return before any state has changed; Finish handles the
    // end.
    default:
      return;
  }
  stage_ = step;

  // The belt manager's hook, then the hint, for the steps that need no drag.
  if (step == PlacementStage::Scale) {
    if (ConveyorBeltManager* belt = BeltManager()) belt->EnableScale();
    if (ARBeltController* belts = Belts()) belts->ChangeToScale();
  } else if (step == PlacementStage::Rotate) {
    if (ConveyorBeltManager* belt = BeltManager()) belt->EnableRotation();
    if (ARBeltController* belts = Belts()) belts->ChangeToRotation();
  }
  // Place is not confirmed with Play, so the button stays hidden until a move step shows it again.
  if (step == PlacementStage::Place)
    if (engine::Button* play = Play.get()) play->gameObject().SetActive(false);

  Attach(layout.button);
  // Steps after the current one lose their handler, so they cannot be opened early. Reopening Move
  // (1) from Rotate detaches Scale (2) and Rotate (3), which get their handlers back as their
  // steps are shown again.
  for (int later = layout.button + 1; later < kStepButtons; ++later) Detach(static_cast<StepButton>(later));
  if (layout.lines[0] >= 0)
    SetLinesColors(layout.lines[0] / 10.0f, layout.lines[1] / 10.0f, layout.lines[2] / 10.0f);
  for (int b = 0; b < kStepButtons; ++b) Picture(static_cast<StepButton>(b), layout.roles[b]);

  ChangePlayButtonText(step == PlacementStage::Rotate);
  // This must come before ChangePlayButtonAction adds the next entry. It drops all of Play's
  // listeners, including any added outside this class.
  if (engine::Button* play = Play.get()) play->onClick.RemoveAllListeners();
  nextPlacementStage = layout.next;
  ChangePlayButtonAction(nextPlacementStage);

  if (step == PlacementStage::MoveSides || step == PlacementStage::MoveUpDown) {
    // Undoes the hiding from Place; Scale and Rotate leave Play's visibility as they find it.
    if (engine::Button* play = Play.get()) play->gameObject().SetActive(true);
    if (ConveyorBeltManager* belt = BeltManager()) {
      belt->EnableDrag();
      if (step == PlacementStage::MoveSides)
        belt->EnableMoveSides();
      else
        belt->EnableMoveUpDown();
    }
    if (ARBeltController* belts = Belts()) {
      if (step == PlacementStage::MoveSides)
        belts->ChangeToPosition();
      else
        belts->ChangeToMoveUpDown();
    }
  }
}

// Runs from the entry that ChangePlayButtonAction wires for Final. A missing instance skips only
// its own part, so the screens are still loaded.
void ProgressionController::Finish() {
  stage_ = PlacementStage::Final;
  if (ARBeltController* belts = Belts()) belts->SetStatic();
  if (ARUIController* ui = ARUIController::Instance)
    ui->OnPlaceButtonClicked();
  else
    LogMissing("ARUIController.Instance");
  if (ConveyorBeltManager* belt = BeltManager()) {
    belt->DisableExteriorCollider();
    belt->DisableGesturesForConveyor();
  }
  // Additive, so the scene with the placed belt stays loaded beneath the screens.
  engine::Engine::Current()->scenes().LoadSceneAsync(kUIScene, engine::LoadSceneMode::Additive);
  // The screens are in from now on: a later touch placement (the UI manager's reposition button)
  // shows them again instead of loading a second copy.
  if (ARGamePlaneManager* manager = ARGamePlaneManager::Instance) manager->hasReset = true;
  if (engine::GameObject* canvas = PlacementCanvas.get()) canvas->SetActive(false);
}

}  // namespace game

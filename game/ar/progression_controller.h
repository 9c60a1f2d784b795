// The guided placement: a row of four step buttons (Place, Move, Scale, Rotate) joined by three
// lines, and a Play button that reads "Next" and, at the last step, "Play". The current step is
// highlighted, finished steps are smaller and marked done, and a finished step can be opened again
// with its button. Each step shows its hint through the belt controller and calls the belt
// manager's gesture hook; the last confirmation fixes the belt and brings in the game's screens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/ar/placement_stage.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace game {

class ProgressionController : public engine::Component {
 public:
  static inline ProgressionController* Instance = nullptr;

  static constexpr const char* kNextText = "Next";
  static constexpr const char* kPlayText = "Play";
  static constexpr float kDoneScale = 0.85f;
  // Picture roles in each sprite list.
  static constexpr int kCurrent = 0;
  static constexpr int kAhead = 1;
  static constexpr int kDone = 2;

  engine::Handle<engine::Button> Place, Move, Scale, Rotate;
  engine::Handle<engine::Button> Play;
  engine::Handle<engine::Image> LineImagePlaceMove;
  engine::Handle<engine::Image> LineImageMoveScale;
  engine::Handle<engine::Image> LineImageScaleRotate;
  std::vector<std::string> PlaceButtonBackgrounds;     // sprite names by role
  std::vector<std::string> MiddleButtonBackgrounds;    // Move and Scale
  std::vector<std::string> RotationButtonBackgrounds;  // Rotate
  engine::Handle<engine::GameObject> PlacementCanvas;
  PlacementStage nextPlacementStage = PlacementStage::None;

  std::function<void()> PlaceButtonAction;     // reloads the active scene: placement from the start
  std::function<void()> PositionButtonAction;  // the move hint, then the belt manager's EnableDrag
  std::function<void()> ScaleButtonAction;     // the scale hint, then EnableScale
  std::function<void()> RotationButtonAction;  // the rotate hint, then EnableRotation

  ProgressionController();

  void SetPlaceButtonToHighlight();
  void SetMoveButtonToHighlight();
  void SetMoveUpDownMovement();
  void SetScaleButtonToHighlight();
  void SetRotationButtonToHighlight();
  void SetLinesColors(float linePlaceMove, float lineMoveScale, float lineScaleRotate);
  void ChangePlayButtonText(bool isRotation);
  void ChangePlayButtonAction(PlacementStage placementStage);

  // The step on show (None before the component wakes, Final once the tutorial is over).
  PlacementStage stage() const { return stage_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  enum StepButton { kPlace, kMove, kScale, kRotate, kStepButtons };

  void Show(PlacementStage step);
  void Finish();
  void Attach(StepButton button);
  void Detach(StepButton button);
  engine::Button* ButtonOf(StepButton button) const;
  const std::vector<std::string>& PicturesOf(StepButton button) const;
  void Picture(StepButton button, int role);

  PlacementStage stage_ = PlacementStage::None;
  int listeners_[kStepButtons] = {};  // the tutorial's own handler on each step button; 0: none
};

}  // namespace game

// Acts on the belt being placed: the hint (a picture and an instruction) of each tutorial step,
// marking the belt static once placed, and step-wise moves and turns for on-screen buttons.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Text;
}

namespace platform {
class ARSession;
}

namespace game {

class ARBeltController : public engine::Component {
 public:
  static inline ARBeltController* Instance = nullptr;

  static constexpr const char* kPositionText = "Drag the Cube\nto Move it";
  static constexpr const char* kMoveUpDownText = "Drag the Cube\nUp and Down to Move it";
  static constexpr const char* kScaleText = "Pinch the Cube\nto Scale it";
  static constexpr const char* kRotationText = "Twist the Cube\nto Rotate it";
  static constexpr float kTurnDegrees = 5.0f;

  engine::Handle<platform::ARSession> Controller;  // set with the component; nothing reads it
  engine::Handle<engine::GameObject> MoveSidesImage;
  engine::Handle<engine::GameObject> MoveUpDownImage;
  engine::Handle<engine::GameObject> RotateImage;
  engine::Handle<engine::GameObject> PinchImage;
  engine::Handle<engine::Text> IndicatorText;
  engine::Handle<engine::GameObject> Belt;
  float movementModifier = 0.1f;  // metres a button press moves the belt

  // The hints. The move steps also choose how a drag moves the belt: over the surface, or up
  // and down.
  void ChangeToPosition();
  void ChangeToMoveUpDown();
  void ChangeToScale();
  void ChangeToRotation();

  void SetStatic();

  // Along the belt's own axes: right moves along its negative right axis, up along its negative
  // forward axis (the belt faces away from the player, who sees it from its near end).
  void MoveRight();
  void MoveLeft();
  void MoveUp();
  void MoveDown();
  void RotateRight();  // +5 degrees about the belt's up axis
  void RotateLeft();   // -5 degrees

  // Stands the belt where the camera's view meets the found surface, facing away from the camera:
  // where the guided placement begins. Without such a point it goes to the surface's centre.
  void PlaceInView();

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

 private:
  void ShowHint(engine::GameObject* picture, const char* text);
  void Move(engine::Vector3 axis);
};

}  // namespace game

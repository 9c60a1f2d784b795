// Touch gestures on scene objects. A DragGesture on an object receives drags that start on it, a
// PinchGesture pinches and a TwistGesture twists made over it; a GestureSource turns device input
// into those gestures (mouse, wheel and keys on desktop, calls from tests), and a
// GestureRecognizer in the scene polls the source every frame. A static object (isStatic) takes
// no gesture.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"

namespace platform {

// How a followed drag moves its object.
enum class DragPlane {
  ScreenDepth,  // with the pointer, at the depth where the drag began
  Horizontal,   // over the level plane through the object: where the pointer's ray meets it
  Vertical,     // straight up and down, by the pointer's height on screen
};

// Screen points are pixels, origin bottom-left, as the engine's input gives them.
class DragGesture : public engine::Component {
 public:
  std::function<void()> onDragStarted;
  std::function<void(engine::Vector2 screenPoint)> onDragMoved;
  // A drag that ends at least completeDistance pixels from where it began counts as completed.
  std::function<void()> onDragCompleted;
  std::function<void()> onDragEnded;  // every end, completed or not, after onDragCompleted

  float completeDistance = 80.0f;  // pixels
  // Moves the object with the pointer at the depth where the drag began; its body is held
  // kinematic meanwhile, so that physics does not fight the hand.
  bool followPointer = true;
  DragPlane plane = DragPlane::ScreenDepth;

  bool isDragging() const { return dragging_; }

  // Called by gesture sources.
  void BeginDrag(engine::Vector2 screenPoint);
  void MoveDrag(engine::Vector2 screenPoint);
  void EndDrag(engine::Vector2 screenPoint);

  void OnDisable() override;

 private:
  void Follow(engine::Vector2 screenPoint);
  bool dragging_ = false;
  engine::Vector2 start_;
  engine::Vector2 last_;
  float depth_ = 0;             // metres in front of the camera
  engine::Vector3 grabOffset_;  // object position minus the pointer's world point
  engine::Vector3 startPosition_;
  bool heldBody_ = false;
  bool wasKinematic_ = false;
};

// Two fingers spreading or closing over the object (a touch screen's, through TwoFingerGestures);
// the desktop's wheel stands in for it.
class PinchGesture : public engine::Component {
 public:
  // factor > 1 spreads (grow), < 1 closes (shrink).
  std::function<void(float factor)> onPinched;
  bool followPinch = true;  // scales the object uniformly, kept within the limits below
  float minScale = 0.5f;
  float maxScale = 2.0f;

  void Pinch(float factor);  // called by gesture sources
};

// Two fingers turning over the object; the desktop's Shift+wheel or the , and . keys stand in.
class TwistGesture : public engine::Component {
 public:
  std::function<void(float degrees)> onTwisted;  // positive turns clockwise seen from above
  bool followTwist = true;                       // turns the object about its own up axis

  void Twist(float degrees);  // called by gesture sources
};

class GestureSource {
 public:
  virtual ~GestureSource() = default;
  virtual void Poll() = 0;  // once a frame, from the recognizer's LateUpdate
};

// The pointer's backend (desktop and browser), on the object hit by the pointer's ray or a parent of
// it: a left-button drag that begins on a DragGesture, once the pointer has moved kDragStartPoints
// screen points from the press (a press released before that is a tap, which starts no drag); the
// wheel pinches a PinchGesture (kPinchPerNotch a notch); Shift+wheel (kTwistPerNotch a notch) or the
// , and . keys (kTwistPerSecond) twist a TwistGesture; a touch screen's two fingers
// (TwoFingerGestures) pinch and twist the object between them.
inline constexpr float kDragStartPoints = 8.0f;
inline constexpr float kPinchPerNotch = 1.1f;
inline constexpr float kTwistPerNotch = 15.0f;   // degrees
inline constexpr float kTwistPerSecond = 90.0f;  // degrees
std::unique_ptr<GestureSource> MakeMouseGestureSource();

// Polls its source once a frame; the scene places one. Where scenes place more than one, only the
// first to poll in a frame does, so that no gesture is seen twice. It polls after every Update has
// seen the frame's input, so a press that begins a drag is also a press to the game code that
// reads it (the shooter selects the rat it lands on before the drag on the rat begins).
class GestureRecognizer : public engine::Component {
 public:
  GestureRecognizer() = default;
  explicit GestureRecognizer(std::unique_ptr<GestureSource> source) : source_(std::move(source)) {}
  void SetSource(std::unique_ptr<GestureSource> source) { source_ = std::move(source); }
  GestureSource* source() const { return source_.get(); }
  void LateUpdate() override;

 private:
  std::unique_ptr<GestureSource> source_;
};

}  // namespace platform

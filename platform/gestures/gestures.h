// Touch gestures on scene objects. A DragGesture on an object receives drags that start on it; a
// GestureSource turns device input into those drags (the mouse on desktop, calls from tests), and
// a GestureRecognizer in the scene polls the source every frame.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"

namespace platform {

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
  bool heldBody_ = false;
  bool wasKinematic_ = false;
};

class GestureSource {
 public:
  virtual ~GestureSource() = default;
  virtual void Poll() = 0;  // once a frame, from the recognizer's LateUpdate
};

// The desktop backend: a left-button drag that begins on an object with a DragGesture (on the
// object hit by the pointer's ray, or a parent of it).
std::unique_ptr<GestureSource> MakeMouseGestureSource();

// Polls its source once a frame; the scene places one. It polls after every Update has seen the
// frame's input, so a press that begins a drag is also a press to the game code that reads it
// (the shooter selects the rat it lands on before the drag on the rat begins).
class GestureRecognizer : public engine::Component {
 public:
  GestureRecognizer() = default;
  explicit GestureRecognizer(std::unique_ptr<GestureSource> source) : source_(std::move(source)) {}
  void SetSource(std::unique_ptr<GestureSource> source) { source_ = std::move(source); }
  GestureSource* source() const { return source_.get(); }
  void LateUpdate() override {
    if (source_) source_->Poll();
  }

 private:
  std::unique_ptr<GestureSource> source_;
};

}  // namespace platform

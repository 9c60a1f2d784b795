#include "platform/gestures/gestures.h"

#include "engine/graphics/camera.h"

namespace platform {

void DragGesture::BeginDrag(engine::Vector2 screenPoint) {
  if (dragging_) EndDrag(last_);
  dragging_ = true;
  start_ = last_ = screenPoint;
  if (followPointer) {
    if (engine::Camera* camera = engine::Camera::main()) {
      engine::Vector3 onScreen = camera->WorldToScreenPoint(transform().position());
      depth_ = onScreen.z;
      grabOffset_ =
          transform().position() - camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, depth_});
    }
    if (auto* rb = GetComponent<engine::Rigidbody>()) {
      wasKinematic_ = rb->isKinematic();
      rb->SetIsKinematic(true);
      heldBody_ = true;
    }
  }
  if (onDragStarted) onDragStarted();
}

void DragGesture::MoveDrag(engine::Vector2 screenPoint) {
  if (!dragging_) return;
  last_ = screenPoint;
  Follow(screenPoint);
  if (onDragMoved) onDragMoved(screenPoint);
}

void DragGesture::EndDrag(engine::Vector2 screenPoint) {
  if (!dragging_) return;
  Follow(screenPoint);
  dragging_ = false;
  if (heldBody_) {
    if (auto* rb = GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(wasKinematic_);
    heldBody_ = false;
  }
  const bool completed = (screenPoint - start_).Magnitude() >= completeDistance;
  if (completed && onDragCompleted) onDragCompleted();
  if (onDragEnded) onDragEnded();
}

void DragGesture::OnDisable() {
  // An object that disappears mid-drag ends the drag where the pointer last was.
  if (dragging_) EndDrag(last_);
}

void DragGesture::Follow(engine::Vector2 screenPoint) {
  if (!followPointer || depth_ <= 0) return;
  if (engine::Camera* camera = engine::Camera::main())
    transform().SetPosition(camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, depth_}) + grabOffset_);
}

}  // namespace platform

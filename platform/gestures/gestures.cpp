/*
 * Applies gestures to scene objects: it moves, scales or turns them and then tells the game
 * through callbacks. GestureRecognizer polls a source, which calls Pinch, Twist or the drag
 * methods. A drag runs from BeginDrag through MoveDrag to EndDrag; BeginDrag records the depth,
 * grab offset and start position from which Follow works out each later position. Moves and ends
 * without a begun drag are ignored.
 */
#include "platform/gestures/gestures.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"

namespace platform {

namespace {

// Where the pointer's ray meets the level plane at `height`, if it does in front of the camera.
bool PointerOnLevel(const engine::Camera& camera, engine::Vector2 screenPoint, float height,
                    engine::Vector3& point) {
  // Solves origin.y + t * direction.y = height. From a camera at y = 10 with direction.y = -0.5,
  // the level 0 is reached at t = 20. A nearly level ray is refused first, as the division would
  // give a huge or infinite t; t <= 0 lies behind the camera.
  const engine::Ray ray = camera.ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  if (std::fabs(ray.direction.y) < 1e-4f) return false;
  const float t = (height - ray.origin.y) / ray.direction.y;
  if (t <= 0) return false;
  point = ray.origin + ray.direction * t;
  return true;
}

// Metres an object moves up or down for a pixel of pointer travel, at its distance.
float MetresPerPixel(const engine::Camera& camera, float depth) {
  // The view is 2 * depth * tan(fov / 2) metres high at that depth. With 60 degrees, 5 m and 720
  // pixels that is about 5.77 / 720, or 0.008 m a pixel.
  const engine::Vector2 screen =
      engine::Engine::Current() ? engine::Engine::Current()->screenSize() : engine::Vector2{1280, 720};
  const float tanHalf = std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f);
  return screen.y > 0 ? 2.0f * depth * tanHalf / screen.y : 0.0f;
}

// The frame in which a recognizer of the running engine last polled.
struct GesturePollStamp : engine::EngineModule {
  long long frame = -1;
};

}  // namespace

void GestureRecognizer::LateUpdate() {
  // One poll a frame, whichever recognizer comes first.
  if (engine::Engine* e = engine::Engine::Current()) {
    // The stamp belongs to the engine, so its recognizers share it and another engine starts with
    // its own. Without an engine every call polls.
    auto& stamp = e->Module<GesturePollStamp>();
    if (stamp.frame == e->time().frameCount) return;
    stamp.frame = e->time().frameCount;
  }
  if (source_) source_->Poll();
}

void PinchGesture::Pinch(float factor) {
  // Written as !(factor > 0) so that NaN is refused along with zero and negative factors.
  if (gameObject().isStatic || !(factor > 0)) return;
  if (followPinch) {
    const float current = transform().localScale().x;
    // Only the resulting scale is limited: 1.9 pinched by 1.1 stops at the default 2.0, while
    // onPinched still receives 1.1.
    const float scale = engine::Clamp(current * factor, minScale, maxScale);
    transform().SetLocalScale({scale, scale, scale});
  }
  if (onPinched) onPinched(factor);
}

void TwistGesture::Twist(float degrees) {
  if (gameObject().isStatic) return;
  if (followTwist) transform().Rotate({0, degrees, 0}, engine::Space::Self);
  if (onTwisted) onTwisted(degrees);
}

void DragGesture::BeginDrag(engine::Vector2 screenPoint) {
  if (gameObject().isStatic) return;
  // A second begin closes the open drag first, so its callbacks run and the body's own kinematic
  // setting is restored before it is read again below.
  if (dragging_) EndDrag(last_);
  dragging_ = true;
  start_ = last_ = screenPoint;
  if (followPointer) {
    if (engine::Camera* camera = engine::Camera::main()) {
      engine::Vector3 onScreen = camera->WorldToScreenPoint(transform().position());
      depth_ = onScreen.z;
      // Keeping this offset stops the object from jumping its centre to the pointer. The
      // horizontal plane measures it on the level instead, because Follow adds it to a point
      // there.
      grabOffset_ =
          transform().position() - camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, depth_});
      startPosition_ = transform().position();
      engine::Vector3 onLevel;
      if (plane == DragPlane::Horizontal && PointerOnLevel(*camera, screenPoint, startPosition_.y, onLevel))
        grabOffset_ = startPosition_ - onLevel;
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
  // Cleared before the callbacks, so one that disables the object does not end the drag again
  // through OnDisable.
  dragging_ = false;
  if (heldBody_) {
    if (auto* rb = GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(wasKinematic_);
    heldBody_ = false;
  }
  // Straight distance from start to end, not the path travelled: 48 pixels across and 64 up make
  // exactly 80, which completes at the default.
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
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  switch (plane) {
    case DragPlane::ScreenDepth:
      transform().SetPosition(camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, depth_}) +
                              grabOffset_);
      break;
    case DragPlane::Horizontal: {
      // A pointer above the horizon leaves the object where it last was.
      engine::Vector3 onLevel;
      if (PointerOnLevel(*camera, screenPoint, startPosition_.y, onLevel))
        transform().SetPosition(onLevel + grabOffset_);
      break;
    }
    case DragPlane::Vertical: {
      // Measured from the start of the drag each time, so rounding does not build up over many
      // moves.
      const float rise = (screenPoint.y - start_.y) * MetresPerPixel(*camera, depth_);
      transform().SetPosition(startPosition_ + engine::Vector3{0, rise, 0});
      break;
    }
  }
}

}  // namespace platform

// Gestures on the object under the pointer: left-button (or first-finger) drags, wheel pinches,
// Shift+wheel and the , and . keys twists, and a touch screen's two-finger pinches and twists on the
// object between the fingers.
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/gestures/gestures.h"
#include "platform/gestures/two_finger_gestures.h"

namespace platform {

namespace {

class MouseGestureSource final : public GestureSource {
 public:
  void Poll() override {
    const engine::Vector3 mouse = engine::Input::mousePosition();
    const engine::Vector2 point{mouse.x, mouse.y};
    PinchAndTwist(point);
    if (engine::Input::GetMouseButtonDown(0)) {
      // A press is a tap until the pointer has moved far enough to be a drag.
      if (DragGesture* target = GestureUnder<DragGesture>(point)) {
        pressed_ = engine::Handle<DragGesture>(target);
        pressedAt_ = point;
      }
      return;
    }
    DragGesture* dragged = dragged_.get();
    if (!dragged) {
      DragGesture* pressed = pressed_.get();
      if (!pressed) return;
      if (!engine::Input::GetMouseButton(0)) {
        pressed_ = nullptr;  // released where it was pressed: a tap, which the gesture never sees
        return;
      }
      if ((point - pressedAt_).Magnitude() < kDragStartPoints * PixelsPerPoint()) return;
      pressed_ = nullptr;
      dragged_ = engine::Handle<DragGesture>(pressed);
      pressed->BeginDrag(pressedAt_);
      dragged = pressed;
    }
    if (engine::Input::GetMouseButton(0)) {
      dragged->MoveDrag(point);
    } else {
      dragged->EndDrag(point);
      dragged_ = nullptr;
    }
  }

 private:
  static void PinchAndTwist(engine::Vector2 point) {
    using engine::Input;
    using engine::KeyCode;
    const float wheel = Input::mouseScrollDelta().y;
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    float twist = 0;
    if (Input::GetKey(KeyCode::Period)) twist += kTwistPerSecond * engine::Time::unscaledDeltaTime();
    if (Input::GetKey(KeyCode::Comma)) twist -= kTwistPerSecond * engine::Time::unscaledDeltaTime();
    if (wheel != 0 && shift) twist += wheel * kTwistPerNotch;
    if (wheel != 0 && !shift)
      if (PinchGesture* pinch = GestureUnder<PinchGesture>(point))
        pinch->Pinch(std::pow(kPinchPerNotch, wheel));
    if (twist != 0)
      if (TwistGesture* turn = GestureUnder<TwistGesture>(point)) turn->Twist(twist);
    if (const TwoFingerGestures* fingers = TwoFingerGestures::Find(); fingers && fingers->thisFrame().any()) {
      const TwoFingerStep& step = fingers->thisFrame();
      if (step.pinchFactor != 1.0f)
        if (PinchGesture* pinch = GestureUnder<PinchGesture>(step.centre)) pinch->Pinch(step.pinchFactor);
      if (step.twistDegrees != 0)
        if (TwistGesture* turn = GestureUnder<TwistGesture>(step.centre)) turn->Twist(step.twistDegrees);
    }
  }

  template <class Gesture>
  static Gesture* GestureUnder(engine::Vector2 point) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay({point.x, point.y, 0}), 100.0f, hit, false))
      return nullptr;
    if (!hit.gameObject) return nullptr;
    // Only the first gesture found going up from the hit object is considered. If it is disabled
    // or static the answer is null, even when a parent further up has a usable one.
    Gesture* gesture = hit.gameObject->GetComponentInParent<Gesture>();
    return gesture && gesture->isActiveAndEnabled() && !gesture->gameObject().isStatic ? gesture : nullptr;
  }

  static float PixelsPerPoint() {
    engine::Engine* e = engine::Engine::Current();
    return e && e->pixelsPerPoint > 0 ? e->pixelsPerPoint : 1.0f;
  }

  engine::Handle<DragGesture> pressed_;  // under a press that has not moved far enough yet
  engine::Vector2 pressedAt_;
  engine::Handle<DragGesture> dragged_;
};

}  // namespace

std::unique_ptr<GestureSource> MakeMouseGestureSource() {
  return std::make_unique<MouseGestureSource>();
}

}  // namespace platform

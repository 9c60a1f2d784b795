// A gesture source that tests drive directly: each call is one gesture step on the given object.
#pragma once

#include "platform/gestures/gestures.h"

namespace platform {

class FakeGestureSource final : public GestureSource {
 public:
  void Poll() override {}

  static void Begin(DragGesture& target, engine::Vector2 at) { target.BeginDrag(at); }
  static void Move(DragGesture& target, engine::Vector2 to) { target.MoveDrag(to); }
  static void End(DragGesture& target, engine::Vector2 at) { target.EndDrag(at); }
  static void Pinch(PinchGesture& target, float factor) { target.Pinch(factor); }
  static void Twist(TwistGesture& target, float degrees) { target.Twist(degrees); }
  // A whole drag from `from` to `to` in one go.
  static void Drag(DragGesture& target, engine::Vector2 from, engine::Vector2 to) {
    target.BeginDrag(from);
    target.MoveDrag(to);
    target.EndDrag(to);
  }
};

}  // namespace platform

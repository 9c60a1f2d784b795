// The fingers on a touch screen as the engine's input: the first finger down is the pointer (a
// press, its moves, a release), as a mouse's left button is; a second finger turns the pair into a
// pinch and a twist, about the point between them, while the pointer holds still where it was (so
// no drag or throw starts from a pinch), until the first finger lifts. After a pinch no finger
// becomes the pointer again until every finger has lifted, so that the one left behind does not
// jump the pointer. A third finger is ignored. Plain code, fed by the page's touch handlers.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace platform {

struct TouchPoint {
  long id = 0;               // the browser's Touch.identifier
  engine::Vector2 position;  // game pixels, origin bottom-left
};

struct TouchAction {
  enum class Kind { PointerDown, PointerMove, PointerUp, PinchTwist };
  Kind kind = Kind::PointerMove;
  engine::Vector2 position;  // the pointer's, or the point between the two fingers
  float pinchFactor = 1.0f;  // PinchTwist: the distance between the fingers over the last one
  float twistDegrees = 0;    // PinchTwist: positive turns clockwise on the screen

  bool operator==(const TouchAction&) const = default;
};

class TouchTracker {
 public:
  // Each takes the touches that changed in one browser event (touchstart, touchmove, touchend or
  // touchcancel) and returns what they do, in order.
  std::vector<TouchAction> Start(const std::vector<TouchPoint>& changed);
  std::vector<TouchAction> Move(const std::vector<TouchPoint>& changed);
  std::vector<TouchAction> End(const std::vector<TouchPoint>& changed);

  int fingers() const { return static_cast<int>(fingers_.size()); }
  bool pinching() const { return second_ >= 0; }

 private:
  TouchPoint* Find(long id);
  void Remove(long id);

  std::vector<TouchPoint> fingers_;
  long pointer_ = -1;          // the finger that is the pointer
  long second_ = -1;           // the finger that pinches with the pointer's
  engine::Vector2 pointerAt_;  // where the pointer was last reported
  bool held_ = false;          // the pointer holds still: a pinch began during this press
  bool waitForAllUp_ = false;  // a pinch ended: no new pointer until every finger is up
  float lastDistance_ = 0;     // between the pinching fingers, pixels
  float lastAngle_ = 0;        // of the line from the pointer's finger to the other, degrees
};

}  // namespace platform

/*
 * Turns batches of changed touches into pointer and pinch actions, keeping the fingers that are
 * down in fingers_. Start hands out the roles pointer_ and second_, Move reports the lone pointer
 * or the pair, and End takes the roles back. A finger without a role stays listed, since
 * waitForAllUp_ clears only when the list is empty. While second_ is set, pointer_ is set too and
 * both fingers are listed, which Move relies on when it looks them up.
 */
#include "platform/web/touch_tracker.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using Kind = TouchAction::Kind;

float AngleDegrees(engine::Vector2 from, engine::Vector2 to) {
  return std::atan2(to.y - from.y, to.x - from.x) * engine::kRadToDeg;
}

// The change from `before` to `after` the short way round, in (-180, 180].
float AngleStep(float before, float after) {
  // The remainder is under one full turn either way, so one correction is enough: 170 to -170
  // gives -340, then 20.
  float d = std::fmod(after - before, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

}  // namespace

TouchPoint* TouchTracker::Find(long id) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const TouchPoint& t) { return t.id == id; });
  return it == fingers_.end() ? nullptr : &*it;
}

void TouchTracker::Remove(long id) {
  std::erase_if(fingers_, [id](const TouchPoint& t) { return t.id == id; });
}

std::vector<TouchAction> TouchTracker::Start(const std::vector<TouchPoint>& changed) {
  std::vector<TouchAction> out;
  for (const TouchPoint& touch : changed) {
    if (TouchPoint* known = Find(touch.id)) {
      known->position = touch.position;  // a start for a finger already down: a move at most
      continue;
    }
    fingers_.push_back(touch);
    if (pointer_ < 0 && second_ < 0 && !waitForAllUp_ && fingers_.size() == 1) {
      pointer_ = touch.id;
      pointerAt_ = touch.position;
      out.push_back({.kind = Kind::PointerDown, .position = touch.position});
    } else if (pointer_ >= 0 && second_ < 0) {
      const TouchPoint* first = Find(pointer_);
      second_ = touch.id;
      // Outlasts the second finger: only the pointer's own release clears it. Until then another
      // finger may start a new pinch with the pointer's.
      held_ = true;
      lastDistance_ = (touch.position - first->position).Magnitude();
      lastAngle_ = AngleDegrees(first->position, touch.position);
    }
  }
  return out;
}

std::vector<TouchAction> TouchTracker::Move(const std::vector<TouchPoint>& changed) {
  std::vector<TouchAction> out;
  // Both fingers may move in one event, so the pair is measured once, after the new positions are
  // stored.
  bool pairMoved = false;
  for (const TouchPoint& touch : changed) {
    TouchPoint* known = Find(touch.id);
    if (!known) continue;
    known->position = touch.position;
    if (touch.id == second_ || (second_ >= 0 && touch.id == pointer_)) {
      pairMoved = true;
    } else if (touch.id == pointer_ && !held_ && touch.position != pointerAt_) {
      pointerAt_ = touch.position;
      out.push_back({.kind = Kind::PointerMove, .position = touch.position});
    }
  }
  if (pairMoved) {
    const engine::Vector2 a = Find(pointer_)->position, b = Find(second_)->position;
    const float distance = (b - a).Magnitude();
    const float angle = AngleDegrees(a, b);
    // Fingers on one spot have no distance to compare with: wait until they part again.
    const float factor = lastDistance_ > 0 && distance > 0 ? distance / lastDistance_ : 1.0f;
    // Bottom-left screen pixels turn counter-clockwise with a growing angle: clockwise is negative.
    const float twist = -AngleStep(lastAngle_, angle);
    // Each step is relative to the last: 100 to 150 gives 1.5, then 300 gives 2. At distance zero
    // the old values stay, so 100, 0, 50 ends with 0.5.
    if (distance > 0) {
      lastDistance_ = distance;
      lastAngle_ = angle;
    }
    if (factor != 1.0f || twist != 0)
      out.push_back({.kind = Kind::PinchTwist,
                     .position = (a + b) * 0.5f,
                     .pinchFactor = factor,
                     .twistDegrees = distance > 0 ? twist : 0});
  }
  return out;
}

std::vector<TouchAction> TouchTracker::End(const std::vector<TouchPoint>& changed) {
  std::vector<TouchAction> out;
  for (const TouchPoint& touch : changed) {
    if (!Find(touch.id)) continue;
    if (touch.id == pointer_) {
      // A press that pinched lets go where it held still; a plain one where the finger lifts.
      out.push_back({.kind = Kind::PointerUp, .position = held_ ? pointerAt_ : touch.position});
      pointer_ = -1;
      held_ = false;
    }
    // Either finger ends the pinch; pointer_ is already -1 here if the pointer's finger has just
    // lifted.
    if (second_ >= 0 && (touch.id == second_ || pointer_ < 0)) {
      second_ = -1;
      waitForAllUp_ = true;
    }
    Remove(touch.id);
  }
  // Checked after the whole batch, so fingers lifting together also end the wait.
  if (fingers_.empty()) waitForAllUp_ = false;
  return out;
}

}  // namespace platform

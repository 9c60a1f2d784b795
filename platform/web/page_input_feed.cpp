/*
 * Translates the page's mouse, wheel, touch and key events into the engine's raw input queue.
 * Mouse and key events are mapped straight to buttons and key codes, while touches first pass
 * through a tracker whose actions Apply carries out. The held buttons and keys are remembered so
 * that a release is sent only for a recorded press, and so that LetGo can release whatever is
 * still down. The bool results tell the caller whether the event was taken.
 */
#include "platform/web/page_input_feed.h"

#include <string>

#include "engine/input/input_module.h"
#include "platform/gestures/two_finger_gestures.h"
#include "platform/web/web_input_mapping.h"

namespace platform {

namespace {

// Looked up afresh for each event; null while there is no input module.
engine::RawInput* Queue() {
  engine::InputModule* m = engine::InputModule::Get();
  return m ? &m->raw() : nullptr;
}

}  // namespace

bool PageInputFeed::MouseDown(int domButton, engine::Vector2 at) {
  const int button = MouseButtonFromDom(domButton);
  engine::RawInput* queue = Queue();
  if (button < 0 || !queue) return false;
  buttonsHeld_.insert(button);
  lastPointer_ = at;
  queue->PointerDown(button, at);
  return true;
}

void PageInputFeed::MouseUp(int domButton, engine::Vector2 at) {
  const int button = MouseButtonFromDom(domButton);
  engine::RawInput* queue = Queue();
  // The erase comes before the queue test, so the button is forgotten even with no engine to tell.
  // A release whose press was not recorded, such as one begun outside the canvas, goes no further.
  if (button < 0 || !buttonsHeld_.erase(button) || !queue) return;
  lastPointer_ = at;
  queue->PointerUp(button, at);
}

void PageInputFeed::MouseMove(engine::Vector2 at, bool overCanvas) {
  engine::RawInput* queue = Queue();
  // A held button keeps the moves coming after the pointer leaves the canvas, so a drag is not cut
  // short at its edge.
  if (!queue || (buttonsHeld_.empty() && !overCanvas)) return;
  lastPointer_ = at;
  queue->PointerMove(at);
}

bool PageInputFeed::Wheel(engine::Vector2 at, engine::Vector2 notches) {
  engine::RawInput* queue = Queue();
  if (!queue) return false;
  // The move goes first, so that the queue has the wheel's position before its notches.
  queue->PointerMove(at);
  queue->Wheel(notches);
  return true;
}

bool PageInputFeed::TouchStart(const std::vector<TouchPoint>& changed) {
  Apply(touches_.Start(changed));
  return true;  // no mouse events made up from the touches, no scrolling or zooming
}

bool PageInputFeed::TouchMove(const std::vector<TouchPoint>& changed) {
  Apply(touches_.Move(changed));
  return true;
}

bool PageInputFeed::TouchEnd(const std::vector<TouchPoint>& changed) {
  Apply(touches_.End(changed));
  return true;
}

// Touches act as button 0 and share buttonsHeld_ with the mouse. The tracker has already advanced
// when this runs, so it stays in step with the fingers even if the actions are dropped for want of
// a queue.
void PageInputFeed::Apply(const std::vector<TouchAction>& actions) {
  engine::RawInput* queue = Queue();
  if (!queue) return;
  for (const TouchAction& a : actions) {
    switch (a.kind) {
      case TouchAction::Kind::PointerDown:
        buttonsHeld_.insert(0);
        lastPointer_ = a.position;
        queue->PointerDown(0, a.position);
        break;
      case TouchAction::Kind::PointerMove:
        lastPointer_ = a.position;
        queue->PointerMove(a.position);
        break;
      case TouchAction::Kind::PointerUp:
        buttonsHeld_.erase(0);
        lastPointer_ = a.position;
        queue->PointerUp(0, a.position);
        break;
      case TouchAction::Kind::PinchTwist:
        if (TwoFingerGestures* fingers = TwoFingerGestures::Get())
          fingers->Add(a.pinchFactor, a.twistDegrees, a.position);
        break;
    }
  }
}

bool PageInputFeed::KeyDown(std::string_view domKey, std::string_view code, bool control, bool meta,
                            bool repeat) {
  engine::RawInput* queue = Queue();
  if (!queue) return false;
  const engine::KeyCode key = KeyFromDom(domKey, code);
  if (key != engine::KeyCode::None) {
    // A repeat counts only for a key recorded as held. If LetGo cleared the key while it was
    // physically down, its next repeat event is sent as a fresh press.
    if (repeat && keysHeld_.count(key)) {
      queue->KeyRepeat(key);
    } else {
      keysHeld_.insert(key);
      queue->Key(key, true);
    }
  }
  queue->Text(TypedText(domKey, control, meta));
  const bool browsersKey = key >= engine::KeyCode::F1 && key <= engine::KeyCode::F12;
  // False leaves the key to the browser, though it was queued above all the same: F5 reaches the
  // game and returns false, as does any key with control or meta.
  return key != engine::KeyCode::None && !control && !meta && !browsersKey;
}

void PageInputFeed::KeyUp(std::string_view domKey, std::string_view code) {
  const engine::KeyCode key = KeyFromDom(domKey, code);
  engine::RawInput* queue = Queue();
  if (key == engine::KeyCode::None || !keysHeld_.erase(key) || !queue) return;
  queue->Key(key, false);
}

void PageInputFeed::LetGo() {
  if (engine::RawInput* queue = Queue()) {
    for (engine::KeyCode key : keysHeld_) queue->Key(key, false);
    // No event gives a position here, so the buttons go up where the pointer was last recorded.
    for (int button : buttonsHeld_) queue->PointerUp(button, lastPointer_);
  }
  keysHeld_.clear();
  buttonsHeld_.clear();
  touches_ = TouchTracker{};  // the fingers' ends will not come either
}

// Unlike LetGo, this forgets everything held without queuing any releases.
void PageInputFeed::Reset() {
  *this = PageInputFeed{};
}

}  // namespace platform

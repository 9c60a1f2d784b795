// The raw event queue that a backend (the desktop window, or InputSimulator in tests) feeds.
// Positions are screen pixels with the origin at the BOTTOM-LEFT and y up; the SDL window flips
// its top-left y before calling in. Main thread only. Events given before a frame are applied in
// that frame's input step (frame step 2).
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

namespace engine {

struct RawInputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Key, KeyRepeat, Text, Wheel };
  Kind kind = Kind::PointerMove;
  int button = 0;      // pointer events: 0 left, 1 right, 2 middle
  Vector2 position{};  // pointer events, screen pixels
  KeyCode key = KeyCode::None;
  bool down = false;   // key events
  std::string text{};  // UTF-8, text events
  Vector2 wheel{};     // wheel events, notches (y > 0 away from the player)
};

class RawInput {
 public:
  void PointerDown(int button, Vector2 position);
  void PointerMove(Vector2 position);
  void PointerUp(int button, Vector2 position);
  void Key(KeyCode key, bool down);
  // The system's auto-repeat of a held key (SDL's repeat flag): text fields repeat Backspace.
  void KeyRepeat(KeyCode key);
  void Text(std::string_view utf8);
  void Wheel(Vector2 delta);
  void Clear() { pending_.clear(); }

  bool empty() const { return pending_.empty(); }
  std::deque<RawInputEvent>& pending() { return pending_; }

 private:
  std::deque<RawInputEvent> pending_;
};

}  // namespace engine

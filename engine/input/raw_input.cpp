/*
 * Appends each call as one event at the back of the queue, leaving the fields its kind does not
 * use at their defaults. Button and key ranges are not checked here: InputModule::SampleInput
 * discards bad ones as it drains the queue in order.
 */
#include "engine/input/raw_input.h"

namespace engine {

using Kind = RawInputEvent::Kind;

void RawInput::PointerDown(int button, Vector2 position) {
  pending_.push_back({.kind = Kind::PointerDown, .button = button, .position = position});
}

void RawInput::PointerMove(Vector2 position) {
  pending_.push_back({.kind = Kind::PointerMove, .position = position});
}

void RawInput::PointerUp(int button, Vector2 position) {
  pending_.push_back({.kind = Kind::PointerUp, .button = button, .position = position});
}

void RawInput::Key(KeyCode key, bool down) {
  pending_.push_back({.kind = Kind::Key, .key = key, .down = down});
}

void RawInput::KeyRepeat(KeyCode key) {
  pending_.push_back({.kind = Kind::KeyRepeat, .key = key});
}

void RawInput::Text(std::string_view utf8) {
  // An empty string would add nothing to the frame's text, so it takes no place in the queue.
  if (utf8.empty()) return;
  pending_.push_back({.kind = Kind::Text, .text = std::string(utf8)});
}

void RawInput::Wheel(Vector2 delta) {
  pending_.push_back({.kind = Kind::Wheel, .wheel = delta});
}

}  // namespace engine

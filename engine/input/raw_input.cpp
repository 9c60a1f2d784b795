#include "engine/input/raw_input.h"

namespace engine {

void RawInput::PointerDown(int button, Vector2 position) {
  RawInputEvent e;
  e.kind = RawInputEvent::Kind::PointerDown;
  e.button = button;
  e.position = position;
  pending_.push_back(std::move(e));
}

void RawInput::PointerMove(Vector2 position) {
  RawInputEvent e;
  e.kind = RawInputEvent::Kind::PointerMove;
  e.position = position;
  pending_.push_back(std::move(e));
}

void RawInput::PointerUp(int button, Vector2 position) {
  RawInputEvent e;
  e.kind = RawInputEvent::Kind::PointerUp;
  e.button = button;
  e.position = position;
  pending_.push_back(std::move(e));
}

void RawInput::Key(KeyCode key, bool down) {
  RawInputEvent e;
  e.kind = RawInputEvent::Kind::Key;
  e.key = key;
  e.down = down;
  pending_.push_back(std::move(e));
}

void RawInput::KeyRepeat(KeyCode key) {
  RawInputEvent e;
  e.kind = RawInputEvent::Kind::KeyRepeat;
  e.key = key;
  pending_.push_back(std::move(e));
}

void RawInput::Text(std::string_view utf8) {
  if (utf8.empty()) return;
  RawInputEvent e;
  e.kind = RawInputEvent::Kind::Text;
  e.text = std::string(utf8);
  pending_.push_back(std::move(e));
}

void RawInput::Wheel(Vector2 delta) {
  RawInputEvent e;
  e.kind = RawInputEvent::Kind::Wheel;
  e.wheel = delta;
  pending_.push_back(std::move(e));
}

}  // namespace engine

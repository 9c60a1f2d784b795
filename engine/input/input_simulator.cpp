/*
 * Turns scripted input into events on the module's raw queue, so they pass through the same
 * sampling as window input. Input shows no change until the next SampleInput drains that queue.
 * position_ holds the last pointer position given here, because Release takes none.
 */
#include "engine/input/input_simulator.h"

#include "engine/core/log.h"
#include "engine/input/input_module.h"

namespace engine {

namespace {
RawInput* Raw() {
  InputModule* m = InputModule::Get();
  // With no engine the event is dropped after this error.
  if (!m) Log::Error("InputSimulator needs a running engine");
  return m ? &m->raw() : nullptr;
}
}  // namespace

InputSimulator::InputSimulator() {
  // Without this, a Release before any Press or Move would send the pointer to (0, 0).
  if (InputModule* m = InputModule::Get()) position_ = m->state().mousePosition;
}

void InputSimulator::Press(Vector2 position, int button) {
  position_ = position;
  if (RawInput* r = Raw()) r->PointerDown(button, position);
}

void InputSimulator::Move(Vector2 position) {
  position_ = position;
  if (RawInput* r = Raw()) r->PointerMove(position);
}

void InputSimulator::Release(int button) {
  if (RawInput* r = Raw()) r->PointerUp(button, position_);
}

void InputSimulator::Tap(Vector2 position, int button) {
  Press(position, button);
  // Both events are queued at once. SampleInput stops at the release because the button's down
  // flag is already set, and leaves it for the following frame.
  Release(button);
}

void InputSimulator::PressKey(KeyCode key) {
  if (RawInput* r = Raw()) r->Key(key, true);
}

void InputSimulator::ReleaseKey(KeyCode key) {
  if (RawInput* r = Raw()) r->Key(key, false);
}

void InputSimulator::TapKey(KeyCode key) {
  PressKey(key);
  ReleaseKey(key);
}

void InputSimulator::RepeatKey(KeyCode key) {
  if (RawInput* r = Raw()) r->KeyRepeat(key);
}

void InputSimulator::Type(std::string_view utf8) {
  if (RawInput* r = Raw()) r->Text(utf8);
}

void InputSimulator::Scroll(Vector2 delta) {
  if (RawInput* r = Raw()) r->Wheel(delta);
}

}  // namespace engine

#include "engine/input/input_module.h"

#include "engine/core/engine.h"

namespace engine {

InputModule* InputModule::Get() {
  Engine* e = Engine::Current();
  return e ? &e->Module<InputModule>() : nullptr;
}

void InputModule::SampleInput() {
  reset_ = false;
  ++sampledFrames_;
  InputFrameState& s = state_;
  s.previousMousePosition = s.mousePosition;
  for (int b = 0; b < InputFrameState::kButtons; ++b) s.down[b] = s.up[b] = false;
  s.keyDown.reset();
  s.keyUp.reset();
  s.keyRepeat.reset();
  s.wheelDelta = {};
  s.text.clear();

  // Apply events in order, stopping at the first one that would undo a change already made this
  // frame (a release after a press of the same button); it and the rest wait for the next frame.
  auto& queue = raw_.pending();
  while (!queue.empty()) {
    const RawInputEvent& e = queue.front();
    using Kind = RawInputEvent::Kind;
    if (e.kind == Kind::PointerDown || e.kind == Kind::PointerUp) {
      if (e.button < 0 || e.button >= InputFrameState::kButtons) {
        queue.pop_front();
        continue;
      }
      bool pressing = e.kind == Kind::PointerDown;
      if (s.down[e.button] || s.up[e.button]) break;
      s.mousePosition = e.position;
      if (pressing != s.held[e.button]) {
        s.held[e.button] = pressing;
        (pressing ? s.down : s.up)[e.button] = true;
      }
    } else if (e.kind == Kind::PointerMove) {
      s.mousePosition = e.position;
    } else if (e.kind == Kind::Key) {
      int k = static_cast<int>(e.key);
      if (k <= 0 || k >= kKeyCodeCount) {
        queue.pop_front();
        continue;
      }
      if (s.keyDown[k] || s.keyUp[k]) break;
      if (e.down != s.keyHeld[k]) {
        s.keyHeld[k] = e.down;
        (e.down ? s.keyDown : s.keyUp)[k] = true;
      }
    } else if (e.kind == Kind::KeyRepeat) {
      int k = static_cast<int>(e.key);
      if (k > 0 && k < kKeyCodeCount && s.keyHeld[k]) s.keyRepeat[k] = true;
    } else if (e.kind == Kind::Text) {
      s.text += e.text;
    } else if (e.kind == Kind::Wheel) {
      s.wheelDelta = s.wheelDelta + e.wheel;
    }
    queue.pop_front();
  }
}

}  // namespace engine

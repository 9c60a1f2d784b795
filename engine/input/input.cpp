/*
 * Answers each query from the state InputModule sampled for the current frame, and keeps no input
 * state of its own. Most queries go through Live(), which gives null when no engine runs or after
 * a reset, so they share one fallback of nothing pressed. Button and key numbers are range-checked
 * before they index the state's arrays.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/input/input_module.h"

namespace engine {

namespace {

// The state to read this frame, or null when nothing should read as pressed.
const InputFrameState* Live() {
  InputModule* m = InputModule::Get();
  // A reset only hides the state here. The held flags underneath stay set, so the next frame sees
  // no new press for a button still down.
  if (!m || m->resetThisFrame()) return nullptr;
  return &m->state();
}

bool ValidButton(int button) {
  return button >= 0 && button < InputFrameState::kButtons;
}

int KeyIndex(KeyCode key) {
  int k = static_cast<int>(key);
  // Zero is KeyCode::None, so it gives -1 just like a value past the last key.
  return (k > 0 && k < kKeyCodeCount) ? k : -1;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) {
  const InputFrameState* s = Live();
  return s && ValidButton(button) && s->down[button];
}

bool Input::GetMouseButton(int button) {
  const InputFrameState* s = Live();
  return s && ValidButton(button) && s->held[button];
}

bool Input::GetMouseButtonUp(int button) {
  const InputFrameState* s = Live();
  return s && ValidButton(button) && s->up[button];
}

Vector3 Input::mousePosition() {
  // Bypasses Live() so that the pointer keeps its position after ResetInputAxes.
  InputModule* m = InputModule::Get();
  if (!m) return {};
  Vector2 p = m->state().mousePosition;
  return {p.x, p.y, 0};
}

Vector2 Input::mouseScrollDelta() {
  const InputFrameState* s = Live();
  return s ? s->wheelDelta : Vector2{};
}

int Input::touchCount() {
  const InputFrameState* s = Live();
  // held[0] is already false in the release frame, so without up[0] the Ended touch could not be
  // read.
  return (s && (s->held[0] || s->up[0])) ? 1 : 0;
}

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount()) {
    Log::Error("Input::GetTouch: index " + std::to_string(index) + " is out of range");
    return {};
  }
  // Passing the index check means touchCount() was 1, which already proves Live() is not null.
  const InputFrameState& s = *Live();
  Touch t;
  t.fingerId = 0;
  t.position = s.mousePosition;
  // A press that jumps the pointer from (10, 10) to (200, 50) reports (0, 0), not a drag of (190,
  // 40).
  t.deltaPosition = s.down[0] ? Vector2{} : s.mousePosition - s.previousMousePosition;
  if (s.down[0]) {
    t.phase = TouchPhase::Began;
  } else if (s.up[0]) {
    t.phase = TouchPhase::Ended;
  } else {
    t.phase = (t.deltaPosition == Vector2{}) ? TouchPhase::Stationary : TouchPhase::Moved;
  }
  return t;
}

bool Input::GetKey(KeyCode key) {
  const InputFrameState* s = Live();
  int k = KeyIndex(key);
  return s && k >= 0 && s->keyHeld[k];
}

bool Input::GetKeyDown(KeyCode key) {
  const InputFrameState* s = Live();
  int k = KeyIndex(key);
  return s && k >= 0 && s->keyDown[k];
}

bool Input::GetKeyUp(KeyCode key) {
  const InputFrameState* s = Live();
  int k = KeyIndex(key);
  return s && k >= 0 && s->keyUp[k];
}

bool Input::GetKeyDownOrRepeat(KeyCode key) {
  const InputFrameState* s = Live();
  int k = KeyIndex(key);
  return s && k >= 0 && (s->keyDown[k] || s->keyRepeat[k]);
}

bool Input::anyKey() {
  const InputFrameState* s = Live();
  return s && (s->keyHeld.any() || s->held[0] || s->held[1] || s->held[2]);
}

bool Input::anyKeyDown() {
  const InputFrameState* s = Live();
  return s && (s->keyDown.any() || s->down[0] || s->down[1] || s->down[2]);
}

const std::string& Input::inputString() {
  // The result is a reference, so the fallback string must outlive the call.
  static const std::string kEmpty;
  const InputFrameState* s = Live();
  return s ? s->text : kEmpty;
}

void Input::ResetInputAxes() {
  if (InputModule* m = InputModule::Get()) m->ResetForRestOfFrame();
}

}  // namespace engine

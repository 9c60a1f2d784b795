// The input step of the frame loop: in frame step 2 it drains the RawInput queue into this
// frame's state, which the static Input reads for the rest of the frame.
// A press and a release of the same button (or key) queued before one frame are split over two
// frames, so that a quick click is still seen as pressed in one frame and released in the next.
#pragma once

#include <bitset>
#include <string>

#include "engine/core/engine_module.h"
#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/input/raw_input.h"
#include "engine/input/touch.h"

namespace engine {

struct InputFrameState {
  static constexpr int kButtons = 3;
  bool held[kButtons] = {};
  bool down[kButtons] = {};
  bool up[kButtons] = {};
  Vector2 mousePosition;  // screen pixels, origin bottom-left
  Vector2 previousMousePosition;
  Vector2 wheelDelta;
  std::string text;  // typed this frame, UTF-8
  std::bitset<kKeyCodeCount> keyHeld, keyDown, keyUp, keyRepeat;
};

class InputModule : public EngineModule {
 public:
  // The current engine's input module, made on first use; null when no engine is running.
  static InputModule* Get();

  void SampleInput() override;

  RawInput& raw() { return raw_; }
  const InputFrameState& state() const { return state_; }
  // Set by Input::ResetInputAxes; cleared by the next SampleInput.
  bool resetThisFrame() const { return reset_; }
  void ResetForRestOfFrame() { reset_ = true; }
  long long sampledFrames() const { return sampledFrames_; }

 private:
  RawInput raw_;
  InputFrameState state_;
  bool reset_ = false;
  long long sampledFrames_ = 0;
};

}  // namespace engine

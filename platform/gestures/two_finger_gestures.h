// Two fingers on a touch screen, for the pointer's gesture source: a touch backend (the browser
// page's) adds each step of a pinch and a twist as it comes; frame step 2 makes what came since
// the last frame this frame's, and the gesture source applies it to the object under the point
// between the fingers. Nothing adds to it on the desktop, whose wheel and keys stand in.
#pragma once

#include "engine/core/engine_module.h"
#include "engine/core/math.h"

namespace platform {

struct TwoFingerStep {
  float pinchFactor = 1.0f;  // > 1 the fingers spread, < 1 they close
  float twistDegrees = 0;    // positive turns clockwise on the screen
  engine::Vector2 centre;    // between the fingers, screen pixels, origin bottom-left
  bool any() const { return pinchFactor != 1.0f || twistDegrees != 0; }
};

class TwoFingerGestures final : public engine::EngineModule {
 public:
  // The running engine's, made on first use; null with no engine.
  static TwoFingerGestures* Get();
  // The running engine's if a backend made it; null otherwise.
  static TwoFingerGestures* Find();

  // Between frames: one step of the two fingers; steps before a frame multiply and add up.
  void Add(float pinchFactor, float twistDegrees, engine::Vector2 centre);
  const TwoFingerStep& thisFrame() const { return frame_; }
  void SampleInput() override;

 private:
  TwoFingerStep pending_;
  TwoFingerStep frame_;
};

}  // namespace platform

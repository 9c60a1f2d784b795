#include "platform/gestures/two_finger_gestures.h"

#include <cmath>

#include "engine/core/engine.h"

namespace platform {

TwoFingerGestures* TwoFingerGestures::Get() {
  engine::Engine* e = engine::Engine::Current();
  return e ? &e->Module<TwoFingerGestures>() : nullptr;
}

TwoFingerGestures* TwoFingerGestures::Find() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindModule<TwoFingerGestures>() : nullptr;
}

void TwoFingerGestures::Add(float pinchFactor, float twistDegrees, engine::Vector2 centre) {
  // A step that is not a number (fingers on one spot) would poison the object's scale for good.
  if (!(pinchFactor > 0) || !std::isfinite(pinchFactor)) pinchFactor = 1.0f;
  if (!std::isfinite(twistDegrees)) twistDegrees = 0;
  pending_.pinchFactor *= pinchFactor;
  pending_.twistDegrees += twistDegrees;
  pending_.centre = centre;
}

void TwoFingerGestures::SampleInput() {
  frame_ = pending_;
  pending_ = TwoFingerStep{.centre = frame_.centre};
}

}  // namespace platform

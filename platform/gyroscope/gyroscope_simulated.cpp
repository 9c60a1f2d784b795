#include "platform/gyroscope/gyroscope_simulated.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"

namespace platform {

namespace {
SimulatedGyroInput ReadEngineInput() {
  SimulatedGyroInput in;
  in.held = engine::Input::GetKey(SimulatedGyroscope::kHoldKey);
  if (engine::InputModule* m = engine::InputModule::Get(); m && in.held) {
    in.mouseDelta = m->state().mousePosition - m->state().previousMousePosition;
  }
  return in;
}
}  // namespace

SimulatedGyroscope::SimulatedGyroscope(std::function<SimulatedGyroInput()> source)
    : source_(source ? std::move(source) : ReadEngineInput) {}

engine::Quaternion SimulatedGyroscope::attitude() {
  if (!enabled_) return engine::Quaternion::Identity();
  Sample();
  // Tilt about the phone's own x axis first, then turn about the vertical reference axis.
  return engine::Quaternion::AngleAxis(yaw_, engine::Vector3::Forward()) *
         engine::Quaternion::AngleAxis(pitch_, engine::Vector3::Right());
}

void SimulatedGyroscope::Sample() {
  // Once per frame, however often the attitude is read.
  long long frame = engine::Time::frameCount();
  if (frame == sampledFrame_) return;
  sampledFrame_ = frame;
  SimulatedGyroInput in = source_();
  if (!in.held) return;
  yaw_ -= in.mouseDelta.x * kDegreesPerPixel;
  pitch_ = engine::Clamp(pitch_ + in.mouseDelta.y * kDegreesPerPixel, 0.0f, 180.0f);
  yaw_ -= 360.0f * std::floor(yaw_ / 360.0f);
}

}  // namespace platform

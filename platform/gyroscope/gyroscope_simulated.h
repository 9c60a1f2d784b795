// A desktop stand-in for the gyroscope: while the player holds G, moving the mouse turns
// the "phone". It starts upright with its back camera facing north; horizontal moves turn it
// about the vertical, vertical moves tilt it up and down (clamped to straight up or down).
#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "platform/gyroscope/gyroscope.h"

namespace platform {

struct SimulatedGyroInput {
  bool held = false;           // the key that lets the mouse turn the phone
  engine::Vector2 mouseDelta;  // pixels moved this frame, x to the right, y upwards
};

class SimulatedGyroscope final : public Gyroscope {
 public:
  static constexpr float kDegreesPerPixel = 0.2f;
  // G, for gyroscope; the mouse buttons stay free for the simulated AR camera and the menus.
  static constexpr engine::KeyCode kHoldKey = engine::KeyCode::G;

  // The default source reads the engine's input: the mouse moves while kHoldKey is held.
  explicit SimulatedGyroscope(std::function<SimulatedGyroInput()> source = {});

  bool supported() const override { return true; }
  bool enabled() const override { return enabled_; }
  void SetEnabled(bool on) override { enabled_ = on; }
  engine::Quaternion attitude() override;

  float yaw() const { return yaw_; }      // degrees, positive to the left (counter-clockwise from above)
  float pitch() const { return pitch_; }  // degrees from lying flat; 90 is upright

 private:
  void Sample();

  std::function<SimulatedGyroInput()> source_;
  bool enabled_ = false;
  float yaw_ = 0;
  float pitch_ = 90;
  long long sampledFrame_ = -1;
};

}  // namespace platform

// A gyroscope that tests script: they set the attitude and whether the device has one, and
// read how often it was enabled.
#pragma once

#include "platform/gyroscope/gyroscope.h"

namespace platform {

class FakeGyroscope final : public Gyroscope {
 public:
  bool isSupported = true;
  engine::Quaternion deviceAttitude = engine::Quaternion::Identity();
  int enableCalls = 0;
  int attitudeReads = 0;

  bool supported() const override { return isSupported; }
  bool enabled() const override { return enabled_; }
  void SetEnabled(bool on) override {
    if (on) ++enableCalls;
    enabled_ = on && isSupported;
  }
  engine::Quaternion attitude() override {
    ++attitudeReads;
    return enabled_ ? deviceAttitude : engine::Quaternion::Identity();
  }

 private:
  bool enabled_ = false;
};

}  // namespace platform

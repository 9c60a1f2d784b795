// The gyroscope of a device that has none: unsupported, and always at rest.
#pragma once

#include "platform/gyroscope/gyroscope.h"

namespace platform {

class NoGyroscope final : public Gyroscope {
 public:
  bool supported() const override { return false; }
  bool enabled() const override { return false; }
  void SetEnabled(bool) override {}
  engine::Quaternion attitude() override { return engine::Quaternion::Identity(); }
};

}  // namespace platform

// The device's gyroscope as the game sees it: whether there is one, enabling it, and the
// attitude. Attitude is in the device's own right-handed frame (x to the right of the screen,
// y to its top, z out of the screen), relative to a reference frame with z pointing up: the
// identity is the phone lying flat, face up. A disabled gyroscope reports the identity.
#pragma once

#include <memory>

#include "engine/core/engine_module.h"
#include "engine/core/math.h"

namespace platform {

class Gyroscope {
 public:
  virtual ~Gyroscope() = default;
  virtual bool supported() const = 0;
  virtual bool enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual engine::Quaternion attitude() = 0;
};

// Holds the running engine's gyroscope, so that each engine (each test) starts with its own.
class GyroscopeService : public engine::EngineModule {
 public:
  std::unique_ptr<Gyroscope> device;
};

// The running engine's gyroscope; a device without one (the "none" backend) until one is installed.
Gyroscope& DeviceGyroscope();
// Installs the gyroscope of the running engine; returns it. Does nothing without an engine.
Gyroscope* InstallGyroscope(std::unique_ptr<Gyroscope> gyroscope);

}  // namespace platform

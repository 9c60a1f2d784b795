/*
 * Finds the running engine's gyroscope in its GyroscopeService and otherwise answers with one
 * shared NoGyroscope, so callers need no null check.
 */
#include "platform/gyroscope/gyroscope.h"

#include "engine/core/engine.h"
#include "platform/gyroscope/gyroscope_none.h"

namespace platform {

Gyroscope& DeviceGyroscope() {
  static NoGyroscope none;
  engine::Engine* e = engine::Engine::Current();
  if (!e) return none;
  auto* service = e->FindModule<GyroscopeService>();
  return service && service->device ? *service->device : none;
}

Gyroscope* InstallGyroscope(std::unique_ptr<Gyroscope> gyroscope) {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return nullptr;
  auto& service = e->Module<GyroscopeService>();
  // This destroys the previous device, so references to it must not be kept.
  service.device = std::move(gyroscope);
  return service.device.get();
}

}  // namespace platform

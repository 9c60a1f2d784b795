/*
 * Keeps the tracker in a module of the current engine and falls back to one shared NoArTracker, so
 * DeviceArTracker has a valid reference to return in every case.
 */
#include "platform/ar/ar_tracker.h"

#include "engine/core/engine.h"

namespace platform {

ArTracker& DeviceArTracker() {
  static NoArTracker none;
  engine::Engine* e = engine::Engine::Current();
  if (!e) return none;
  auto* service = e->FindModule<ArTrackerService>();
  return service && service->tracker ? *service->tracker : none;
}

ArTracker* InstallArTracker(std::unique_ptr<ArTracker> tracker) {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return nullptr;
  auto& service = e->Module<ArTrackerService>();
  // Destroys any earlier tracker, so references to it must not be kept across this call.
  service.tracker = std::move(tracker);
  return service.tracker.get();
}

}  // namespace platform

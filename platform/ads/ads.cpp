/*
 * Forwards the static advertising calls to the service held by the current engine's module.
 * Without an engine or a service, nothing is ready, Show does nothing and Initialize only logs a
 * warning. Install therefore has to come after the engine exists and before Initialize.
 */
#include "platform/ads/ads.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/engine_module.h"
#include "engine/core/log.h"

namespace platform {

namespace {

// Lives and dies with the engine, so every run (and every test) starts without a service.
struct AdvertisingModule : engine::EngineModule {
  std::shared_ptr<AdvertisingService> service;
};

AdvertisingModule* Module() {
  engine::Engine* e = engine::Engine::Current();
  return e ? &e->Module<AdvertisingModule>() : nullptr;
}

}  // namespace

// With no current engine there is nowhere to keep the service, and the reference passed in is
// simply released.
void Advertising::Install(std::shared_ptr<AdvertisingService> service) {
  if (AdvertisingModule* m = Module()) m->service = std::move(service);
}

AdvertisingService* Advertising::Service() {
  AdvertisingModule* m = Module();
  // A borrowed pointer: the module keeps ownership, so don't hold it across an Install or the
  // engine's end.
  return m ? m->service.get() : nullptr;
}

void Advertising::Initialize(std::string_view gameId, bool testMode) {
  if (AdvertisingService* s = Service()) {
    s->Initialize(gameId, testMode);
  } else {
    engine::Log::Warning("Advertising is not set up; no advert will become ready");
  }
}

bool Advertising::IsReady(std::string_view placementId) {
  AdvertisingService* s = Service();
  return s && s->IsReady(placementId);
}

void Advertising::Show(std::string_view placementId) {
  if (AdvertisingService* s = Service()) s->Show(placementId);
}

}  // namespace platform

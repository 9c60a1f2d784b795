/*
 * Passes analytics calls on to the service held by the current engine's module. Nothing is queued:
 * an event that finds no service is dropped with a warning and is not sent later, so Install has
 * to come before the other calls.
 */
#include "platform/analytics/analytics.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/engine_module.h"
#include "engine/core/log.h"

namespace platform {

namespace {

// Lives and dies with the engine, so every run (and every test) starts without a service.
struct AnalyticsModule : engine::EngineModule {
  std::shared_ptr<AnalyticsService> service;
};

AnalyticsModule* Module() {
  engine::Engine* e = engine::Engine::Current();
  return e ? &e->Module<AnalyticsModule>() : nullptr;
}

}  // namespace

std::string_view ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  // Reached by a value with no case above. Without a default label, compilers can warn when a new
  // status is not handled.
  return "";
}

// Replaces the earlier service, or removes it when given null. With no current engine nothing is
// installed.
void Analytics::Install(std::shared_ptr<AnalyticsService> service) {
  if (AnalyticsModule* m = Module()) m->service = std::move(service);
}

AnalyticsService* Analytics::Service() {
  AnalyticsModule* m = Module();
  // The module keeps ownership, so the pointer is good only until the next Install or the engine's
  // end.
  return m ? m->service.get() : nullptr;
}

void Analytics::Initialize() {
  if (AnalyticsService* s = Service()) {
    s->Initialize();
  } else {
    engine::Log::Warning("Analytics is not set up; initialisation skipped");
  }
}

void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
  if (AnalyticsService* s = Service()) {
    s->ProgressionEvent(status, name);
  } else {
    engine::Log::Warning("Analytics is not set up; progression event " + std::string(name) + " dropped");
  }
}

}  // namespace platform

/*
 * Holds the state changes of a component and passes them to the current engine, which walks
 * components by their flag byte. MarkEnabled, MarkStarted and SkipInWalks each change one part of
 * that state and then report it, so the engine's view follows. Routines are handed to the engine's
 * scheduler with this component as their owner.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Engine* e = Engine::Current();
  // Without an engine or an owner only the wish is stored.
  if (!e || !owner_) return;
  if (enabled) {
    if (owner_->activeInHierarchy() && !e->lifecycleSuspended()) e->RefreshLifecycle(*owner_);
  } else if (enabledCalled_) {
    // The flag falls before the hook runs, so isActiveAndEnabled is already false inside
    // OnDisable.
    MarkEnabled(false);
    OnDisable();
  }
}

void Component::MarkEnabled(bool enabled) {
  enabledCalled_ = enabled;
  if (Engine* e = Engine::Current()) e->ComponentStateChanged(*this);
  OnEnabledChanged(enabled);
}

void Component::MarkStarted() {
  started_ = true;
  if (Engine* e = Engine::Current()) e->ComponentStateChanged(*this);
}

uint8_t Component::walkFlags() const {
  // A started, enabled component without its own Update gives 8 + 1 + 2 = 11.
  return static_cast<uint8_t>(skipped_ | (enabledCalled_ ? WalkFlags::kEnabled : 0) |
                              (started_ ? WalkFlags::kStarted : 0));
}

void Component::SkipInWalks(uint8_t bit) {
  skipped_ |= bit;
  if (Engine* e = Engine::Current()) e->ComponentStateChanged(*this);
}

// Reaching this base version is what marks the hook as not overridden. An override must therefore
// not call it, or the engine would pass the component by; the same holds for the three hooks
// below.
void Component::FixedUpdate() {
  SkipInWalks(WalkFlags::kNoFixedUpdate);
}
void Component::Update() {
  SkipInWalks(WalkFlags::kNoUpdate);
}
void Component::LateUpdate() {
  SkipInWalks(WalkFlags::kNoLateUpdate);
}
void Component::OnGUI() {
  SkipInWalks(WalkFlags::kNoGUI);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_->activeInHierarchy() || pendingDestroy_) {
    Log::Error("Routine couldn't be started because the game object '" + owner_->name + "' is inactive");
    return {};
  }
  return Engine::Current()->routines().Start(this, std::move(routine));
}

RoutineHandle Component::StartRoutine(std::string_view registeredName) {
  auto it = routineFactories_.find(registeredName);
  if (it == routineFactories_.end()) {
    Log::Error("Routine '" + std::string(registeredName) + "' is not registered on " + owner_->name);
    return {};
  }
  if (!owner_->activeInHierarchy() || pendingDestroy_) {
    Log::Error("Routine couldn't be started because the game object '" + owner_->name + "' is inactive");
    return {};
  }
  // The factory makes a new routine for each start, since a routine is moved into the scheduler.
  // The name goes along so that StopByName can find it.
  return Engine::Current()->routines().Start(this, it->second(), std::string(registeredName));
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (handle) Engine::Current()->routines().Stop(handle);
  handle = {};
}

void Component::StopRoutine(std::string_view registeredName) {
  Engine::Current()->routines().StopByName(this, registeredName);
}

void Component::StopAllRoutines() {
  Engine::Current()->routines().StopOwnedBy(this);
}

void Component::RegisterRoutine(std::string name, std::function<Routine()> factory) {
  // Registering a name again replaces its factory; routines already started are not affected.
  routineFactories_[std::move(name)] = std::move(factory);
}

}  // namespace engine

// Base of every behaviour on a GameObject. The engine calls the lifecycle in this order:
// Awake (first time the object is active in hierarchy), OnEnable, Start (once, in the first frame
// it is enabled, before its first Update), FixedUpdate / Update / LateUpdate each frame while
// enabled, OnDisable when it or its object stops being active, OnDestroy when destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
struct Collision;

// A component's state as the engine's per-frame walks read it, one byte per component.
namespace WalkFlags {
inline constexpr uint8_t kEnabled = 1;  // OnEnable delivered, OnDisable still owed
inline constexpr uint8_t kStarted = 2;
inline constexpr uint8_t kNoFixedUpdate = 4;  // the component does not override the hook
inline constexpr uint8_t kNoUpdate = 8;
inline constexpr uint8_t kNoLateUpdate = 16;
inline constexpr uint8_t kNoGUI = 32;
}  // namespace WalkFlags

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  const std::string& name() const { return owner_->name; }
  bool CompareTag(std::string_view t) const { return owner_->CompareTag(t); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabledCalled_; }
  // Marked by Destroy (its own or its object's); freed at the end of the frame.
  bool IsBeingDestroyed() const { return pendingDestroy_ || owner_->IsBeingDestroyed(); }

  template <class T>
  T* GetComponent() const {
    return owner_->GetComponent<T>();
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
  }

  // Routines run in game time and stop when this object is deactivated or destroyed.
  // Starting one runs it at once up to its first wait. Starting on an inactive object logs an
  // error and returns an empty handle.
  RoutineHandle StartRoutine(Routine routine);
  RoutineHandle StartRoutine(std::string_view registeredName);
  void StopRoutine(RoutineHandle& handle);  // clears the handle; an empty or ended one is fine
  void StopRoutine(std::string_view registeredName);
  void StopAllRoutines();

  // The per-frame hooks a component does not override tell the engine so the first time they
  // run, and the engine's walks pass it by from then on.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnGUI();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}
  virtual void OnCollisionExit(Collision&) {}

 protected:
  // Names a routine so that it can be started by name, as StartRoutine("CubeScale").
  void RegisterRoutine(std::string name, std::function<Routine()> factory);

  // For the engine's registries of enabled components (ComponentRegistry): runs as the component
  // becomes enabled (before OnEnable) and as it stops being so (before OnDisable), whatever a
  // subclass does in those.
  virtual void OnEnabledChanged(bool /*enabled*/) {}

 private:
  friend class GameObject;
  friend class Engine;

  // The one door for enabledCalled_: keeps the engine's walk lists and registries in step.
  void MarkEnabled(bool enabled);
  void MarkStarted();
  // What the engine's walks need to know, as WalkFlags bits.
  uint8_t walkFlags() const;
  void SkipInWalks(uint8_t bit);

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable still owed
  bool started_ = false;
  bool pendingDestroy_ = false;
  uint8_t skipped_ = 0;       // WalkFlags of hooks it does not override
  size_t registryIndex_ = 0;  // place in the engine's walk list
  std::map<std::string, std::function<Routine()>, std::less<>> routineFactories_;
};

}  // namespace engine

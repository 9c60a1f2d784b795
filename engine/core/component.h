// Base of every behaviour on a GameObject. The engine calls the lifecycle in this order:
// Awake (first time the object is active in hierarchy), OnEnable, Start (once, in the first frame
// it is enabled, before its first Update), FixedUpdate / Update / LateUpdate each frame while
// enabled, OnDisable when it or its object stops being active, OnDestroy when destroyed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
struct Collision;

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

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}
  virtual void OnCollisionExit(Collision&) {}

 protected:
  // Names a routine so that it can be started by name, as StartRoutine("CubeScale").
  void RegisterRoutine(std::string name, std::function<Routine()> factory);

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable still owed
  bool started_ = false;
  bool pendingDestroy_ = false;
  size_t registryIndex_ = 0;  // place in the engine's walk list
  std::map<std::string, std::function<Routine()>, std::less<>> routineFactories_;
};

}  // namespace engine

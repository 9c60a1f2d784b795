// The engine: owns objects, scenes, routines and tasks, and runs the frame loop.
// One frame, in this order:
//  1. advance time   2. sample input   3. fixed steps (FixedUpdate, physics, contacts)
//  4. Start          5. Update         6. routines, task continuations, network pumps
//  7. LateUpdate     8. render and GUI pass   9. end-of-frame waits
// 10. deferred destroys, scene loads and unloads
// Components are walked in creation order. Objects created during a walk join the next one.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object_handle.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_manager.h"
#include "engine/core/task_scheduler.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"

namespace engine {

class Component;
class GameObject;

// A small number per type, for the engine's lookups by type (modules, registries).
size_t NextTypeSlot();
template <class T>
size_t TypeSlot() {
  static const size_t id = NextTypeSlot();
  return id;
}

class Engine {
 public:
  explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<VirtualClock>());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();  // the engine in this process, or null
  // This engine's identity, carried in every handle it issues: a process-wide count of engines
  // made, never reused, never 0.
  uint32_t epoch() const { return objects_.epoch(); }

  void Step();  // one frame
  void RunFrames(int frames);
  // Runs frames until `predicate` holds or maxFrames have run; returns whether it held.
  bool RunUntil(const std::function<bool()>& predicate, int maxFrames);
  void RunGameSeconds(double seconds, int maxFrames = 1 << 24);

  Clock& clock() { return *clock_; }
  TimeState& time() { return time_; }
  ObjectTable& objects() { return objects_; }
  SceneManager& scenes() { return scenes_; }
  RoutineScheduler& routines() { return routines_; }
  TaskScheduler& tasks() { return tasks_; }
  Templates& templates() { return templates_; }

  // The first module that is an M, or null. Found once by a walk over the modules and then
  // remembered: the audio, input and UI modules are asked for many times a frame.
  template <class M>
  M* FindModule() const {
    const size_t id = TypeSlot<M>();
    if (id < moduleCache_.size() && moduleCache_[id]) return static_cast<M*>(moduleCache_[id]);
    for (const auto& m : modules_)
      if (auto* t = dynamic_cast<M*>(m.get())) {
        if (id >= moduleCache_.size()) moduleCache_.resize(id + 1, nullptr);
        moduleCache_[id] = t;
        return t;
      }
    return nullptr;
  }
  template <class M, class... Args>
  M& Module(Args&&... args) {
    if (M* m = FindModule<M>()) return *m;
    auto owned = std::make_unique<M>(std::forward<Args>(args)...);
    M& ref = *owned;
    modules_.push_back(std::move(owned));
    return ref;
  }

  // A function run every frame in step 6 after task continuations (network clients).
  // Returns an id for RemovePump.
  int AddPump(std::function<void()> pump);
  void RemovePump(int id);

  Vector2 screenSize() const { return screenSize_; }
  void SetScreenSize(Vector2 size) { screenSize_ = size; }
  bool guiEnabled = false;  // the desktop app turns the GUI pass on
  // Screen pixels per screen point: 1 on an ordinary display, 2 on a double-density one. Pointer
  // distances a person feels (a drag's start, say) are measured in points. Set by the window.
  float pixelsPerPoint = 1.0f;

  // Application state.
  int targetFrameRate = -1;
  bool quitRequested = false;

  // Object lifecycle, used by GameObject, Component, Scene and Instantiate.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  void RegisterComponent(Component& component);
  void RefreshLifecycle(GameObject& root);     // wake and enable what is now active
  void DeactivateLifecycle(GameObject& root);  // disable what is no longer active
  void SuspendLifecycle() { ++suspended_; }
  void ResumeLifecycle() { --suspended_; }
  bool lifecycleSuspended() const { return suspended_ > 0; }
  void DestroyNow(GameObject& object);  // for unloading scenes and shutdown
  // A component's enabled or started state changed, or it told that it skips a hook.
  void ComponentStateChanged(const Component& component);

  // The enabled components of kind T (see ComponentRegistry), made on first use.
  template <class T>
  ComponentRegistry<T>& Registry() {
    const size_t id = TypeSlot<ComponentRegistry<T>>();
    if (id >= registries_.size()) registries_.resize(id + 1);
    if (!registries_[id]) registries_[id] = std::make_unique<ComponentRegistry<T>>();
    return static_cast<ComponentRegistry<T>&>(*registries_[id]);
  }

  long long walkCount() const { return walks_; }

 private:
  // The frame's walks over the components, each with the WalkFlags it visits (under `mask`, equal
  // to `want`), and a bit per component slot that is set while the component is one it visits:
  // most components have no hook to call, and the pools keep many disabled, so a walk goes from
  // set bit to set bit instead of over every component.
  enum Walk { kFixedUpdateWalk, kStartWalk, kUpdateWalk, kLateUpdateWalk, kGUIWalk, kWalkCount };
  struct WalkSet {
    uint8_t mask, want;
    std::vector<uint64_t> bits;
  };
  // Walks, in creation order, the components the walk visits, reading each one's flags as the
  // walk reaches it (one enabled or disabled by an earlier component is seen as it is now).
  template <class Fn>
  void ForEachComponent(Walk walk, Fn&& fn);
  void SetWalkFlags(size_t index, uint8_t flags);
  void CompactComponents();
  void Unregister(Component& component);
  void ProcessDestroys();

  std::unique_ptr<Clock> clock_;
  TimeState time_;
  double previousRealtime_ = 0;
  ObjectTable objects_;
  std::vector<Component*> components_;  // creation order; null where destroyed
  std::vector<uint8_t> walkFlags_;      // beside components_: what each walk needs to know
  std::array<WalkSet, kWalkCount> walkSets_;
  std::vector<std::unique_ptr<ComponentRegistryBase>> registries_;  // by TypeSlot
  bool componentsDirty_ = false;
  std::vector<ObjectHandle> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  RoutineScheduler routines_;
  TaskScheduler tasks_;
  Templates templates_;
  SceneManager scenes_;  // after objects_: scenes reference them and go first on shutdown
  std::vector<std::unique_ptr<EngineModule>> modules_;
  // FindModule's answers by TypeSlot; only found modules are remembered, so a
  // module added later is still found.
  mutable std::vector<EngineModule*> moduleCache_;
  std::vector<std::pair<int, std::function<void()>>> pumps_;
  int nextPumpId_ = 1;
  Vector2 screenSize_{1280, 720};
  int suspended_ = 0;
  long long walks_ = 0;
  bool shuttingDown_ = false;
};

// Free functions the game code reads like the engine's statics.
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject& object);
GameObject* FindWithTag(std::string_view tag);  // active objects only
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
GameObject* Find(std::string_view name);  // active objects only

template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// Every live object, in slot order.
void ForEachObject(const std::function<void(GameObject&)>& fn);

template <class T>
T* FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (found || o.IsBeingDestroyed() || (!includeInactive && !o.activeInHierarchy())) return;
    found = o.GetComponent<T>();
  });
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  ForEachObject([&](GameObject& o) {
    if (o.IsBeingDestroyed() || (!includeInactive && !o.activeInHierarchy())) return;
    for (T* c : o.GetComponents<T>()) out.push_back(c);
  });
  return out;
}

}  // namespace engine

/*
 * Runs the frame loop and the life cycle of objects and components. Components sit in one array in
 * creation order with their flags beside them, and every walk has a bitset derived from those
 * flags; SetWalkFlags updates flags and bits together, and CompactComponents rebuilds them at the
 * end of a frame. Destroy only marks and queues, while ProcessDestroys later runs the callbacks
 * and frees the memory. The free functions at the end act on the engine in gCurrent, which the
 * constructor, the destructor and Step set.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
std::atomic<uint32_t> gLastEpoch{0};  // 0 is left to the empty handle

// The increment comes before the read, so the first engine gets 1, and the atomic keeps two
// engines made on different threads from sharing a number.
uint32_t NextEpoch() {
  uint32_t epoch = ++gLastEpoch;
  assert(epoch != 0 && "the engine epoch wrapped");
  return epoch;
}
}  // namespace

// Hands out 0, 1, 2 and so on, one per call. TypeSlot calls it once per type and keeps the answer,
// so the numbers stay small enough to index a vector directly.
size_t NextTypeSlot() {
  static size_t next = 0;
  return next++;
}

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)), objects_(NextEpoch()) {
  using namespace WalkFlags;
  constexpr uint8_t kRunning = kEnabled | kStarted;
  // Each set is {mask, want, bits}: a component is visited when its flags under the mask equal
  // want. A kNo flag in the mask but not in want therefore excludes components that carry it. The
  // Start walk wants kEnabled with kStarted clear, so it finds enabled components not yet started;
  // the GUI walk does not look at kStarted.
  walkSets_[kFixedUpdateWalk] = {kRunning | kNoFixedUpdate, kRunning, {}};
  walkSets_[kStartWalk] = {kRunning, kEnabled, {}};
  walkSets_[kUpdateWalk] = {kRunning | kNoUpdate, kRunning, {}};
  walkSets_[kLateUpdateWalk] = {kRunning | kNoLateUpdate, kRunning, {}};
  walkSets_[kGUIWalk] = {kEnabled | kNoGUI, kEnabled, {}};
  if (gCurrent) Log::Error("A second engine was created; the newest one is current");
  gCurrent = this;
}

Engine::~Engine() {
  // Teardown reaches this engine through Current(): make it current for the while, and give the
  // place back to the engine that was current if that was another one.
  Engine* previous = gCurrent == this ? nullptr : gCurrent;
  gCurrent = this;
  shuttingDown_ = true;
  scenes_.UnloadAll();
  ProcessDestroys();
  // Routines, tasks and pumps go while the modules still exist, since their functions may hold
  // references to them.
  routines_.DestroyAll();
  tasks_.DestroyAll();
  pumps_.clear();
  // Objects made outside any scene go before the modules they may use.
  std::vector<ObjectHandle> rest;
  // Only roots are collected, because DestroyNow takes the children along. Handles are gathered
  // first so that the table is not changed while it is being walked, and a root freed by an
  // earlier one's callbacks simply fails to resolve.
  objects_.ForEach([&](GameObject& o) {
    if (!o.transform().parent()) rest.push_back(o.handle());
  });
  for (ObjectHandle h : rest)
    if (GameObject* o = objects_.Resolve(h)) DestroyNow(*o);
  // Cleared first so that no lookup gets a remembered pointer to a module already destroyed, and
  // again afterwards because a lookup during the teardown can fill it anew.
  moduleCache_.clear();
  modules_.clear();
  moduleCache_.clear();
  gCurrent = previous;
}

Engine* Engine::Current() {
  return gCurrent;
}

template <class Fn>
void Engine::ForEachComponent(Walk walk, Fn&& fn) {
  ++walks_;
  const WalkSet& set = walkSets_[walk];
  // Components made during the walk join the next one. The bits are read afresh after each
  // visit, so one that an earlier component enabled or disabled is seen as it is now.
  const size_t n = components_.size();
  // Slots at n or beyond belong to components registered during this walk. They may share the last
  // word, which is why the index is checked again inside.
  for (size_t word = 0; word * 64 < n; ++word) {
    unsigned from = 0;  // the first bit of this word not yet passed
    while (from < 64) {
      // Shifting right and back clears the bits below `from`. With bits 0, 3 and 5 set and `from`
      // at 4, only bit 5 is left; it is visited and `from` becomes 6. The vector is indexed again
      // each time because a callback that registers a component may reallocate it.
      const uint64_t bits = (set.bits[word] >> from) << from;
      if (!bits) break;
      const unsigned bit = static_cast<unsigned>(std::countr_zero(bits));
      const size_t i = word * 64 + bit;
      if (i >= n) break;
      from = bit + 1;
      assert((walkFlags_[i] & set.mask) == set.want);
      if (Component* c = components_[i]) fn(*c);
    }
  }
}

// Stores the flags and sets or clears this slot's bit in every walk. Slot 130, for example, is bit
// 2 of word 2. The flags and the bits must change together, or the assert in ForEachComponent
// fails.
void Engine::SetWalkFlags(size_t index, uint8_t flags) {
  walkFlags_[index] = flags;
  const size_t word = index / 64;
  const uint64_t bit = uint64_t{1} << (index % 64);
  for (WalkSet& set : walkSets_) {
    if (set.bits.size() <= word) set.bits.resize(word + 1, 0);
    if ((flags & set.mask) == set.want) {
      set.bits[word] |= bit;
    } else {
      set.bits[word] &= ~bit;
    }
  }
}

void Engine::ComponentStateChanged(const Component& c) {
  // The pointer comparison keeps a component that is not registered from overwriting the flags of
  // whichever one holds that slot.
  if (c.registryIndex_ < components_.size() && components_[c.registryIndex_] == &c)
    SetWalkFlags(c.registryIndex_, c.walkFlags());
}

bool ComesBeforeInObjectOrder(const Component& a, const Component& b) {
  const GameObject& oa = a.gameObject();
  const GameObject& ob = b.gameObject();
  if (&oa != &ob) return oa.handle().index1 < ob.handle().index1;
  for (const auto& c : oa.components()) {
    // Whichever of the two is met first in the list comes first. A component compared with itself
    // gives false, as std::sort requires of its ordering.
    if (c.get() == &a) return &a != &b;
    if (c.get() == &b) return false;
  }
  return false;
}

void Engine::Step() {
  gCurrent = this;
  // 1. time
  clock_->BeginFrame();
  double now = clock_->Now();
  // A clock that steps backwards counts as no time passed. previousRealtime_ starts at 0, so the
  // first frame's delta is the clock's whole reading.
  double unscaled = std::max(0.0, now - previousRealtime_);
  previousRealtime_ = now;
  ++time_.frameCount;
  time_.realtimeSinceStartup = now;
  time_.unscaledDeltaTime = unscaled;
  time_.unscaledTime += unscaled;
  // The cap applies before the scale: 0.5 s elapsed with a maximum of 0.1 and a scale of 2 gives
  // 0.2. unscaledTime above still receives the full 0.5.
  time_.deltaTime = std::min(unscaled, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;

  // 2. input. Modules are walked by index: one made during the walk (by a UI listener, say)
  // is appended and joins this walk.
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->SampleInput();

  // 3. fixed steps
  while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + 1e-9) {
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    ForEachComponent(kFixedUpdateWalk, [](Component& c) { c.FixedUpdate(); });
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->StepPhysics(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }

  // 4. Start
  ForEachComponent(kStartWalk, [](Component& c) {
    // Marked before the call, so the component already counts as started while its own Start runs.
    c.MarkStarted();
    c.Start();
  });

  // 5. Update
  ForEachComponent(kUpdateWalk, [](Component& c) { c.Update(); });

  // 6. routines, tasks, network
  routines_.ResumeFrameWaits(time_);
  tasks_.RunDue(now);
  {
    // Pumps may add or remove pumps, so the ids are copied and each is looked up again. One
    // removed earlier in the pass is skipped, and one added now first runs next frame.
    std::vector<int> ids;
    for (auto& p : pumps_) ids.push_back(p.first);
    for (int id : ids) {
      auto it = std::find_if(pumps_.begin(), pumps_.end(), [&](auto& p) { return p.first == id; });
      if (it != pumps_.end()) {
        auto pump = it->second;  // a pump may remove itself
        pump();
      }
    }
  }

  // 7. LateUpdate
  ForEachComponent(kLateUpdateWalk, [](Component& c) { c.LateUpdate(); });

  // 8. render and GUI
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->Render();
  if (guiEnabled) ForEachComponent(kGUIWalk, [](Component& c) { c.OnGUI(); });

  // 9. end of frame
  routines_.ResumeEndOfFrame();

  // 10. destroys, scene loads
  ProcessDestroys();
  scenes_.ProcessPending();
  // Catches whatever was queued during the scene changes, so it is freed in this frame and not the
  // next.
  ProcessDestroys();
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->EndFrame();
  // Comes last because it renumbers the slots, which must not happen while a walk is using them.
  CompactComponents();
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !quitRequested; ++i) Step();
}

// The predicate is tested before each frame and once after the last, so maxFrames of 0 still tests
// it once. Unlike RunFrames, this does not stop on quitRequested.
bool Engine::RunUntil(const std::function<bool()>& predicate, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (predicate()) return true;
    Step();
  }
  return predicate();
}

void Engine::RunGameSeconds(double seconds, int maxFrames) {
  // The small allowance avoids an extra frame when summed deltas fall just short of the target.
  // maxFrames ends the loop if game time stands still, as with a timeScale of 0.
  double end = time_.time + seconds - 1e-9;
  for (int i = 0; i < maxFrames && time_.time < end; ++i) Step();
}

int Engine::AddPump(std::function<void()> pump) {
  int id = nextPumpId_++;
  pumps_.emplace_back(id, std::move(pump));
  return id;
}

void Engine::RemovePump(int id) {
  pumps_.erase(std::remove_if(pumps_.begin(), pumps_.end(), [&](auto& p) { return p.first == id; }),
               pumps_.end());
}

void Engine::RegisterComponent(Component& component) {
  component.registryIndex_ = components_.size();
  components_.push_back(&component);
  // The flag slot must exist before SetWalkFlags writes to it.
  walkFlags_.push_back(0);
  SetWalkFlags(component.registryIndex_, component.walkFlags());
}

void Engine::Unregister(Component& component) {
  assert(components_[component.registryIndex_] == &component);
  // The slot is emptied rather than erased, so a walk in progress keeps valid indices. Zero flags
  // match no walk, as each one wants kEnabled.
  components_[component.registryIndex_] = nullptr;
  SetWalkFlags(component.registryIndex_, 0);
  componentsDirty_ = true;
}

// Wakes and enables the object's components, then does the same for its active children. Callbacks
// can change nearly anything, so state is checked again after each one. The index loop also
// reaches components that an Awake adds to this object.
void Engine::RefreshLifecycle(GameObject& object) {
  if (suspended_ > 0 || !object.activeInHierarchy() || object.pendingDestroy_) return;
  ObjectHandle self = object.handle();
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->pendingDestroy_) continue;
    if (!c->awoken_) {
      // Set before the call, so a nested refresh from inside Awake does not wake the component
      // twice.
      c->awoken_ = true;
      c->Awake();
      // The handle is resolved first because Awake may have freed the object, and then `object`
      // must not be read.
      if (!objects_.Resolve(self) || !object.activeInHierarchy()) return;
    }
    if (c->enabled_ && !c->enabledCalled_) {
      c->MarkEnabled(true);
      c->OnEnable();
      if (!object.activeInHierarchy()) return;
    }
  }
  std::vector<Transform*> children = object.transform().children();
  // Children are held by handle, since a callback for one may free or move another; those gone,
  // inactive or no longer below this object are skipped.
  std::vector<ObjectHandle> handles;
  for (Transform* t : children) handles.push_back(t->gameObject().handle());
  for (ObjectHandle h : handles) {
    GameObject* child = objects_.Resolve(h);
    if (child && child->activeSelf() && child->transform().IsChildOf(object.transform()))
      RefreshLifecycle(*child);
    if (!object.activeInHierarchy()) return;
  }
}

void Engine::DeactivateLifecycle(GameObject& object) {
  // Children first, in reverse order, then the object's components in reverse: teardown mirrors setup.
  std::vector<Transform*> children = object.transform().children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) DeactivateLifecycle((*it)->gameObject());
  for (auto it = object.components_.rbegin(); it != object.components_.rend(); ++it) {
    Component* c = it->get();
    // Routines stop even for a component that was never enabled, while OnDisable runs only where
    // OnEnable did.
    routines_.StopOwnedBy(c);
    if (c->enabledCalled_) {
      c->MarkEnabled(false);
      c->OnDisable();
    }
  }
}

void Engine::Destroy(GameObject& object) {
  if (object.pendingDestroy_) return;
  // The whole subtree is marked at once, so the finds skip it for the rest of the frame. Only the
  // top object is queued, as DestroyNow frees its children too.
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.pendingDestroy_ = true;
    for (Transform* c : o.transform().children()) mark(c->gameObject());
  };
  mark(object);
  destroyQueue_.push_back(object.handle());
}

void Engine::Destroy(Component& component) {
  if (component.pendingDestroy_) return;
  component.pendingDestroy_ = true;
  componentDestroyQueue_.push_back(&component);
}

// Works in stages over the whole subtree: disable, notify, detach, free. No memory is released
// until every OnDestroy has run, so those callbacks can still reach the rest of the subtree.
void Engine::DestroyNow(GameObject& object) {
  ObjectHandle handle = object.handle();
  object.pendingDestroy_ = true;
  if (object.activeInHierarchy()) DeactivateLifecycle(object);
  if (!objects_.Resolve(handle)) return;
  // OnDestroy, children first, for components that woke.
  std::function<void(GameObject&)> notify = [&](GameObject& o) {
    std::vector<Transform*> children = o.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) notify((*it)->gameObject());
    for (auto it = o.components_.rbegin(); it != o.components_.rend(); ++it) {
      Component* c = it->get();
      routines_.StopOwnedBy(c);
      c->pendingDestroy_ = true;
      if (c->awoken_) {
        // Cleared before the call, so each Awake is matched by at most one OnDestroy even if the
        // callback leads back here.
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  };
  notify(object);
  if (!objects_.Resolve(handle)) return;
  ++suspended_;  // detaching must not run lifecycle callbacks again
  object.transform().SetParent(nullptr, false);
  --suspended_;
  if (Scene* s = object.scene_) s->RemoveRoot(&object);
  std::function<void(GameObject&)> release = [&](GameObject& o) {
    // A copy, because the children are freed first and the object's own list is then emptied
    // before the object itself goes.
    std::vector<Transform*> children = o.transform().children();
    for (Transform* c : children) release(c->gameObject());
    for (auto& c : o.components_) Unregister(*c);
    o.transform().children_.clear();
    o.transform().parent_ = nullptr;
    objects_.Free(o.handle());
  };
  release(object);
}

void Engine::ProcessDestroys() {
  // Callbacks may queue more destroys, so both queues are swapped out and drained in rounds. After
  // 64 rounds the rest waits for the next call, which keeps objects that endlessly queue others
  // from hanging the frame.
  for (int guard = 0; guard < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++guard) {
    std::vector<Component*> comps;
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps) {
      GameObject& owner = *c->owner_;
      routines_.StopOwnedBy(c);
      if (c->enabledCalled_) {
        c->MarkEnabled(false);
        c->OnDisable();
      }
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
      // Must precede the erase, which frees the component together with the registryIndex_ read
      // here.
      Unregister(*c);
      auto& owned = owner.components_;
      owned.erase(std::remove_if(owned.begin(), owned.end(), [&](auto& p) { return p.get() == c; }),
                  owned.end());
    }
    std::vector<ObjectHandle> queue;
    queue.swap(destroyQueue_);
    for (ObjectHandle h : queue)
      if (GameObject* o = objects_.Resolve(h)) DestroyNow(*o);
  }
}

void Engine::CompactComponents() {
  if (!componentsDirty_) return;
  // std::remove keeps the order of what remains, so walks still follow creation order.
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
  walkFlags_.resize(components_.size());
  for (size_t i = 0; i < components_.size(); ++i) {
    components_[i]->registryIndex_ = i;
    walkFlags_[i] = components_[i]->walkFlags();
  }
  // Every walk's bits afresh, a word at a time (this runs whenever a component went).
  for (WalkSet& set : walkSets_) {
    // Rounds up to whole words: 64 components need one word, 65 need two.
    set.bits.assign((components_.size() + 63) / 64, 0);
    for (size_t i = 0; i < components_.size(); ++i)
      set.bits[i / 64] |= static_cast<uint64_t>((walkFlags_[i] & set.mask) == set.want) << (i % 64);
  }
  componentsDirty_ = false;
}

void Destroy(GameObject* object) {
  if (object && Engine::Current()) Engine::Current()->Destroy(*object);
}

void Destroy(Component* component) {
  if (component && Engine::Current()) Engine::Current()->Destroy(*component);
}

void DontDestroyOnLoad(GameObject& object) {
  Engine::Current()->scenes().DontDestroyOnLoad(object);
}

void ForEachObject(const std::function<void(GameObject&)>& fn) {
  if (Engine* e = Engine::Current()) e->objects().ForEach(fn);
}

// The finds walk every object (the bot asks each frame): inlined, and done at the first match.
GameObject* FindWithTag(std::string_view tag) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // Objects marked by Destroy stay in the table until they are freed, so they have to be filtered
  // out here.
  return e->objects().FindFirst(
      [&](GameObject& o) { return o.tag == tag && !o.IsBeingDestroyed() && o.activeInHierarchy(); });
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject& o) {
    if (!o.IsBeingDestroyed() && o.tag == tag && o.activeInHierarchy()) out.push_back(&o);
  });
  return out;
}

GameObject* Find(std::string_view name) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  return e->objects().FindFirst(
      [&](GameObject& o) { return o.name == name && !o.IsBeingDestroyed() && o.activeInHierarchy(); });
}

}  // namespace engine

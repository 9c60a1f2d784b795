/*
 * Drives coroutine routines: a started routine gets an entry that owns its frame and is found by
 * id or by frame address. Run is the one place that resumes a frame, and it also goes on with a
 * waiting parent when a child ends. The frame passes choose entries by the wait recorded in their
 * promise. Stopping only marks an entry and its children; Purge destroys the frames once
 * executing_ is back at 0, so a routine can stop itself or others while it runs.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // float-step sums must not miss a wait by a rounding error
}

// The error ends here: the bare throw only brings the current exception back so that its type can
// be told apart. The routine then counts as done, and Run resumes a waiting parent as after a
// normal end.
void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine ended by an error: ") + e.what());
  } catch (...) {
    Log::Error("Routine ended by an unknown error");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::await_suspend(Handle parent) {
  // Runs the child now; if it ended at once the parent goes on without a frame passing.
  Engine::Current()->routines().StartChild(parent, std::move(*this));
}

// Turns the wait into an absolute end time on the clock its kind uses. The old predicate is
// dropped; an Until wait left without one is ready at its first check.
void detail::BeginWait(Routine::promise_type& p, WaitKind kind, double seconds) {
  const TimeState& t = Engine::Current()->time();
  p.wait = kind;
  p.waitFrame = t.frameCount;
  p.predicate = nullptr;
  if (kind == WaitKind::GameSeconds) p.until = t.time + seconds;
  if (kind == WaitKind::RealSeconds) p.until = t.realtimeSinceStartup + seconds;
}

RoutineScheduler::~RoutineScheduler() {
  DestroyAll();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::string name) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->handle = h;
  entry->owner = owner;
  entry->name = std::move(name);
  Entry& e = *entry;
  byId_[e.id] = &e;
  byFrame_[h.address()] = e.id;
  entries_.push_back(std::move(entry));
  // Made before Run, since a routine that ends on its first run may be purged there, and e with
  // it.
  RoutineHandle handle{e.id};
  Run(e);
  return handle;
}

bool RoutineScheduler::StartChild(Routine::Handle parent, Routine child) {
  auto it = byFrame_.find(parent.address());
  Entry* p = it == byFrame_.end() ? nullptr : Find(it->second);
  Routine::Handle h = child.Release();
  if (!p || !h) {
    if (h) h.destroy();
    parent.promise().wait = WaitKind::NextFrame;
    parent.promise().waitFrame = Engine::Current()->time().frameCount;
    return true;
  }
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->handle = h;
  // Shares the parent's owner, so StopOwnedBy reaches the child too.
  entry->owner = p->owner;
  entry->parentId = p->id;
  Entry& e = *entry;
  byId_[e.id] = &e;
  byFrame_[h.address()] = e.id;
  entries_.push_back(std::move(entry));
  // Set before Run: when the child ends at once, Run checks these two fields, and without them the
  // parent would stay suspended.
  parent.promise().wait = WaitKind::Child;
  parent.promise().childId = e.id;
  // The parent is suspended by now; running the child may end it and resume the parent.
  Run(e);
  return true;
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void RoutineScheduler::Run(Entry& entry) {
  if (entry.stopped || !entry.handle || entry.handle.done()) return;
  ++executing_;
  ++resumes_;
  entry.handle.promise().wait = WaitKind::None;
  entry.handle.resume();
  --executing_;
  // A routine stopped during its own run does not resume its parent.
  if (entry.handle.done() && !entry.stopped) {
    uint64_t parentId = entry.parentId;
    MarkStopped(entry);
    if (Entry* parent = Find(parentId); parent && !parent->stopped &&
                                        parent->handle.promise().wait == WaitKind::Child &&
                                        parent->handle.promise().childId == entry.id) {
      Run(*parent);
    }
  }
  // Runs nest when a routine starts or awaits another. Frames go only after the outermost resume
  // returns, as an inner run may have stopped a routine that is still on the call stack.
  if (executing_ == 0 && needsPurge_) Purge();
}

// Roots have parentId 0 and ids start at 1, so no root is taken for a child.
void RoutineScheduler::MarkStopped(Entry& entry) {
  if (entry.stopped) return;
  entry.stopped = true;
  needsPurge_ = true;
  // Children of a stopped routine stop with it.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->parentId == entry.id && !entries_[i]->stopped) MarkStopped(*entries_[i]);
}

void RoutineScheduler::Purge() {
  needsPurge_ = false;
  // Stable, so live entries keep their start order, which is the order ResumeFrameWaits goes
  // through.
  auto firstDead =
      std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped; });
  for (auto it = firstDead; it != entries_.end(); ++it) {
    Entry& e = **it;
    byId_.erase(e.id);
    byFrame_.erase(e.handle.address());
    e.handle.destroy();
  }
  entries_.erase(firstDead, entries_.end());
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (Entry* e = Find(handle.id)) MarkStopped(*e);
  if (executing_ == 0 && needsPurge_) Purge();
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
  bool any = false;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->owner == owner && !entries_[i]->stopped) {
      MarkStopped(*entries_[i]);
      any = true;
    }
  if (any && executing_ == 0) Purge();
}

void RoutineScheduler::StopByName(const Component* owner, std::string_view name) {
  std::vector<Entry*> hits;
  for (auto& e : entries_)
    if (e->owner == owner && e->name == name && !e->stopped) hits.push_back(e.get());
  for (Entry* e : hits) MarkStopped(*e);
  if (executing_ == 0 && needsPurge_) Purge();
}

// A stopped entry that still awaits Purge counts as not running.
bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  auto it = byId_.find(handle.id);
  return it != byId_.end() && !it->second->stopped;
}

void RoutineScheduler::ResumeFrameWaits(const TimeState& t) {
  // Ids rather than pointers, because a resumed routine may start others or bring on a purge.
  // Routines started during this pass are not in the list.
  std::vector<uint64_t> ids;
  ids.reserve(entries_.size());
  for (auto& e : entries_) ids.push_back(e->id);
  for (uint64_t id : ids) {
    Entry* e = Find(id);
    if (!e || e->stopped) continue;
    auto& p = e->handle.promise();
    // A wait begun in frame 7 is first checked in frame 8, even one of zero seconds.
    if (p.waitFrame >= t.frameCount) continue;  // every wait lasts into a later frame
    bool ready = false;
    switch (p.wait) {
      case WaitKind::NextFrame:
        ready = true;
        break;
      case WaitKind::GameSeconds:
        // Ten double steps of 0.1 add up to 0.9999999999999999, yet a one-second wait begun at
        // time 0 ends on the tenth.
        ready = t.time + kTimeEpsilon >= p.until;
        break;
      case WaitKind::RealSeconds:
        ready = t.realtimeSinceStartup + kTimeEpsilon >= p.until;
        break;
      case WaitKind::Until:
        ready = !p.predicate || p.predicate();
        break;
      case WaitKind::None:
      case WaitKind::EndOfFrame:
      case WaitKind::Child:
        break;
    }
    if (ready) Run(*e);
  }
}

void RoutineScheduler::ResumeEndOfFrame() {
  // Listed up front, so a routine that waits for the end of the frame again is left for the next
  // call.
  std::vector<uint64_t> ids;
  for (auto& e : entries_)
    if (!e->stopped && e->handle.promise().wait == WaitKind::EndOfFrame) ids.push_back(e->id);
  for (uint64_t id : ids)
    if (Entry* e = Find(id); e && !e->stopped && e->handle.promise().wait == WaitKind::EndOfFrame) Run(*e);
}

void RoutineScheduler::DestroyAll() {
  for (auto& e : entries_) e->stopped = true;
  executing_ = 0;
  Purge();
}

size_t RoutineScheduler::RunningCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped; }));
}

}  // namespace engine

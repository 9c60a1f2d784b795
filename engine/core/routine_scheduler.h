// Runs the routines of every component: resumes waits in frame steps 6 and 9, stops them by
// handle, by owner and by name. Routine frames are destroyed only when none is executing.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

struct TimeState;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, Routine routine, std::string name = {});
  // Starts `child` for the routine `parent`; returns false when the child ended at once.
  bool StartChild(Routine::Handle parent, Routine child);
  void Stop(RoutineHandle handle);
  void StopOwnedBy(const Component* owner);
  void StopByName(const Component* owner, std::string_view name);
  bool IsRunning(RoutineHandle handle) const;

  void ResumeFrameWaits(const TimeState& time);  // frame step 6
  void ResumeEndOfFrame();                       // frame step 9
  void DestroyAll();

  size_t RunningCount() const;
  unsigned long long ResumeCount() const { return resumes_; }

 private:
  struct Entry {
    uint64_t id = 0;
    Routine::Handle handle;
    const Component* owner = nullptr;
    std::string name;
    uint64_t parentId = 0;
    bool stopped = false;
  };
  Entry* Find(uint64_t id);
  void Run(Entry& entry);
  void MarkStopped(Entry& entry);
  void Purge();

  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<uint64_t, Entry*> byId_;
  std::unordered_map<void*, uint64_t> byFrame_;
  uint64_t nextId_ = 1;
  int executing_ = 0;
  bool needsPurge_ = false;
  unsigned long long resumes_ = 0;
};

}  // namespace engine

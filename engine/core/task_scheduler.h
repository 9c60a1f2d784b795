// Resumes tasks whose real-time delay is over and runs work posted to the main thread, both in
// frame step 6. Keeps started tasks so that the engine can end them on shutdown.
#pragma once

#include <coroutine>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/task.h"

namespace engine {

class TaskScheduler {
 public:
  TaskScheduler();
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  void StartDetached(std::coroutine_handle<> handle);
  void Finished(std::coroutine_handle<> handle);
  void ResumeAt(double realtime, std::coroutine_handle<> handle);
  void RunDue(double realtimeNow);  // frame step 6
  const std::shared_ptr<MainThreadQueue>& queue() const { return queue_; }
  void DestroyAll();
  size_t PendingCount() const { return live_.size(); }

 private:
  struct Timer {
    double due;
    unsigned long long seq;
    std::coroutine_handle<> handle;
  };
  std::vector<Timer> timers_;
  unsigned long long seq_ = 0;
  std::unordered_set<void*> live_;
  std::shared_ptr<MainThreadQueue> queue_;
};

}  // namespace engine

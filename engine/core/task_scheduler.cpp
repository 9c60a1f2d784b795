/*
 * Resumes tasks on the main thread: RunDue first wakes those whose Delay is over, then runs the
 * work posted to the queue. Start registers a detached task's frame in live_, where it stays until
 * the task ends or DestroyAll destroys it.
 */
#include "engine/core/task_scheduler.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (!closed_) pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
  // The work runs after the lock is released, so it may call Post itself; what it posts waits for
  // the next Drain.
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(pending_);
  }
  for (auto& w : work) w();
}

void MainThreadQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  pending_.clear();
}

std::shared_ptr<MainThreadQueue> MainThread() {
  Engine* e = Engine::Current();
  return e ? e->tasks().queue() : nullptr;
}

void detail::TaskPromiseBase::FinishDetached(std::coroutine_handle<> h, TaskPromiseBase& p) noexcept {
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      Log::Error("Task " + p.name + " failed: " + e.what());
    } catch (...) {
      Log::Error("Task " + p.name + " failed with an unknown error");
    }
  }
  // Taken out of live_ before the frame is destroyed, or DestroyAll would destroy it again.
  if (Engine* e = Engine::Current()) e->tasks().Finished(h);
  h.destroy();
}

void Start(Task<> task, std::string name) {
  Task<>::Handle h = task.Release();
  if (!h) return;
  h.promise().detached = true;
  h.promise().name = std::move(name);
  // Registered before the resume, as the task may run to its end there and remove itself.
  Engine::Current()->tasks().StartDetached(h);
  h.resume();
}

void Delay::await_suspend(std::coroutine_handle<> h) const {
  Engine* e = Engine::Current();
  // A delay of 1500 ms set at 2.0 s is due at 3.5 s; a negative one counts as zero.
  e->tasks().ResumeAt(e->time().realtimeSinceStartup + std::max(0.0, ms) / 1000.0, h);
}

TaskScheduler::TaskScheduler() : queue_(std::make_shared<MainThreadQueue>()) {}

TaskScheduler::~TaskScheduler() {
  DestroyAll();
}

void TaskScheduler::StartDetached(std::coroutine_handle<> handle) {
  live_.insert(handle.address());
}

void TaskScheduler::Finished(std::coroutine_handle<> handle) {
  live_.erase(handle.address());
}

void TaskScheduler::ResumeAt(double realtime, std::coroutine_handle<> handle) {
  timers_.push_back({realtime, seq_++, handle});
}

void TaskScheduler::RunDue(double now) {
  // Timers in due order (ties in the order they were set), then posted work.
  std::vector<Timer> due;
  auto split =
      std::partition(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.due > now + 1e-9; });
  // Moved out before any resume, because a resumed task may set a new timer and so change timers_.
  due.assign(split, timers_.end());
  timers_.erase(split, timers_.end());
  std::sort(due.begin(), due.end(),
            [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (Timer& t : due) t.handle.resume();
  queue_->Drain();
}

void TaskScheduler::DestroyAll() {
  timers_.clear();
  queue_->Close();
  auto live = std::move(live_);
  live_.clear();
  // Frames of awaited tasks are not listed here: the awaiting frame holds their Task and destroys
  // them with itself.
  for (void* address : live) std::coroutine_handle<>::from_address(address).destroy();
}

}  // namespace engine

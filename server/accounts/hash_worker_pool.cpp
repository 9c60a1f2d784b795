#include "server/accounts/hash_worker_pool.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>

#include "server/log/server_log.h"

namespace server {
namespace {
constexpr int kWorkerNice = 10;
// A worker out of work keeps what it holds this long, so that a steady trickle of logins does not
// give back and take again the hash memory for every one.
constexpr auto kIdleBeforeRelease = std::chrono::seconds(1);
}  // namespace

size_t HashWorkerPool::DefaultThreads(int usableCores) {
  return std::clamp<size_t>(size_t(std::max(usableCores, 1)), 1, kMostUsefulThreads);
}

HashWorkerPool::HashWorkerPool(size_t threads, size_t maxQueued, std::function<void()> whenIdle)
    : maxQueued_(maxQueued), whenIdle_(std::move(whenIdle)) {
  if (threads == 0) threads = 1;
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

HashWorkerPool::~HashWorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

bool HashWorkerPool::Submit(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= maxQueued_) return false;
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
  return true;
}

bool HashWorkerPool::Run(std::function<void()> work) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  if (!Submit([&work, &done] {
        work();
        done.set_value();
      }))
    return false;
  finished.wait();
  return true;
}

size_t HashWorkerPool::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void HashWorkerPool::Loop() {
  // On Linux a thread's nice value is its own; raising it needs no privilege.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
  pthread_setname_np(pthread_self(), "hash-worker");
  bool owesIdle = false;  // work has run since whenIdle_ last did
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      auto ready = [this] { return stopping_ || !queue_.empty(); };
      if (owesIdle && whenIdle_ && !wake_.wait_for(lock, kIdleBeforeRelease, ready)) {
        lock.unlock();
        whenIdle_();
        lock.lock();
        owesIdle = false;
      }
      wake_.wait(lock, ready);
      if (queue_.empty()) return;  // stopping, and nothing left that a caller waits for
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    owesIdle = true;
    try {
      job();
    } catch (const std::exception& e) {
      LogEvent(base::LogLevel::Error, "hash_job_failed", {{"reason", e.what()}});
    }
  }
}

}  // namespace server

#include "server/accounts/hash_worker_pool.h"

#include <future>

namespace server {

HashWorkerPool::HashWorkerPool(size_t threads, size_t maxQueued) : maxQueued_(maxQueued) {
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

bool HashWorkerPool::Run(std::function<void()> work) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= maxQueued_) return false;
    queue_.push_back([&work, &done] {
      work();
      done.set_value();
    });
  }
  wake_.notify_one();
  finished.wait();
  return true;
}

size_t HashWorkerPool::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void HashWorkerPool::Loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left that a caller waits for
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

}  // namespace server

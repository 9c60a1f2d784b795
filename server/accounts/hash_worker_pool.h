// A fixed set of threads for password hashing. Each hash holds its memory (19 MiB) while it runs,
// so at most `threads` run at once however many logins arrive; a full queue is refused, not grown.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class HashWorkerPool {
 public:
  HashWorkerPool(size_t threads, size_t maxQueued);
  ~HashWorkerPool();
  HashWorkerPool(const HashWorkerPool&) = delete;
  HashWorkerPool& operator=(const HashWorkerPool&) = delete;

  // Runs `work` on a pool thread and waits for it. False, without running it, when the queue is full.
  bool Run(std::function<void()> work);

  size_t threads() const { return threads_.size(); }
  size_t queued() const;

 private:
  void Loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  size_t maxQueued_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace server

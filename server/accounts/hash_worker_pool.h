// A fixed set of threads for password hashing. Each hash holds its memory (19 MiB) while it runs,
// so at most `threads` run at once however many logins arrive; a full queue is refused, not grown.
// The threads run at a lower priority than the rest of the process, so that when hashes fill every
// core the HTTP service's I/O threads still get the CPU at once.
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
  // More hashes at once than this gain little: each one streams its 19 MiB through memory, which
  // more cores do not widen (on the 15-core development machine, logins at saturation with 8
  // threads matched the most verifies a second that 15 threads at once gave), and each costs
  // its 19 MiB while it runs.
  static constexpr size_t kMostUsefulThreads = 8;
  // The pool's size when none is set: one thread per core this process may use, at most
  // kMostUsefulThreads.
  static size_t DefaultThreads(int usableCores);

  // `whenIdle` runs on a worker thread when, after some work, it has found no more for a second.
  HashWorkerPool(size_t threads, size_t maxQueued, std::function<void()> whenIdle = {});
  ~HashWorkerPool();
  HashWorkerPool(const HashWorkerPool&) = delete;
  HashWorkerPool& operator=(const HashWorkerPool&) = delete;

  // Queues `work` for a pool thread and returns at once. False, without queuing it, when the queue
  // is full or the pool is stopping. Queued work runs even when the pool is being destroyed.
  bool Submit(std::function<void()> work);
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
  std::function<void()> whenIdle_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace server

// What tests read from a running HTTP service without timing it: a series from /metrics, and a
// gate that holds every password hash worker so that logins pile up in the queue on purpose.
#pragma once

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "server/accounts/hash_worker_pool.h"

namespace server::testing {

// The value of one series (such as `sortsmash_http_timeouts_total{phase="idle"}`) in a /metrics
// text, or -1 when it is absent.
inline double MetricValue(const std::string& metrics, const std::string& series) {
  size_t at = 0;
  while ((at = metrics.find(series + " ", at)) != std::string::npos) {
    if (at == 0 || metrics[at - 1] == '\n') return std::stod(metrics.substr(at + series.size() + 1));
    at += series.size();
  }
  return -1;
}

// Occupies every worker of the pool until Open(), so that work submitted meanwhile waits in the
// queue: a test can then see how many password checks were let through, and that the rest of
// the service answers while they wait.
class HashGate {
 public:
  explicit HashGate(HashWorkerPool& pool) : opened_(release_.get_future().share()) {
    for (size_t i = 0; i < pool.threads(); ++i)
      pool.Submit([this, opened = opened_] {
        ++holding_;
        opened.wait();
      });
    while (holding_ < pool.threads()) std::this_thread::yield();
  }
  ~HashGate() { Open(); }
  void Open() {
    if (!open_.exchange(true)) release_.set_value();
  }

 private:
  std::promise<void> release_;
  std::shared_future<void> opened_;
  std::atomic<size_t> holding_{0};
  std::atomic<bool> open_{false};
};

// Spins (never sleeps) until `done` holds or about ten seconds have passed; returns `done()`.
template <class Predicate>
bool Eventually(Predicate done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  return done();
}

}  // namespace server::testing

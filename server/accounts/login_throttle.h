// Counts failed logins per user name and per client address over a sliding window. Once either
// reaches its limit, further logins are refused until the oldest counted failure leaves the window.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

struct ThrottleLimits {
  int failuresPerUsername = 5;
  int failuresPerAddress = 20;
  int64_t windowSeconds = 300;
  size_t maxTrackedKeys = 100000;  // beyond this, stale keys are swept so memory stays bounded
};

// This one counts in the process; RedisLoginThrottle counts for every process that shares a Redis.
class LoginThrottle {
 public:
  explicit LoginThrottle(ThrottleLimits limits = {}) : limits_(limits) {}
  virtual ~LoginThrottle() = default;

  // Seconds to wait before trying again, or 0 when a login may go ahead.
  virtual int64_t RetryAfter(const std::string& username, const std::string& address, int64_t now);
  virtual void RecordFailure(const std::string& username, const std::string& address, int64_t now);
  virtual void RecordSuccess(const std::string& username);

 private:
  using Failures = std::deque<int64_t>;
  int64_t Check(std::unordered_map<std::string, Failures>& map, const std::string& key, int limit,
                int64_t now);
  void Prune(Failures& failures, int64_t now) const;
  void Sweep(std::unordered_map<std::string, Failures>& map, int64_t now);

  ThrottleLimits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, Failures> byUsername_;
  std::unordered_map<std::string, Failures> byAddress_;
};

}  // namespace server

// Counts failed logins per user name and per client address over a sliding window. Once either
// reaches its limit, further logins are refused until the oldest counted failure leaves the window.
// A login is counted as a failure when it is admitted, before its password is checked, and taken
// back only if it succeeds: so however many logins arrive at once, no more passwords are checked
// for one name or address than its limit allows.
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

class LoginThrottle {
 public:
  explicit LoginThrottle(ThrottleLimits limits = {}) : limits_(limits) {}

  // Seconds to wait before trying again, or 0 when the login was admitted and counted as a failure
  // at `now`; an admitted login ends with Succeeded, Withdraw, or nothing when its password was wrong.
  int64_t Admit(const std::string& username, const std::string& address, int64_t now);
  // The password was right: the name's count is cleared and the address's count of this login removed.
  void Succeeded(const std::string& username, const std::string& address, int64_t admittedAt);
  // The password was never checked (no worker free, the store failed): the login counts for nothing.
  void Withdraw(const std::string& username, const std::string& address, int64_t admittedAt);

  // Seconds to wait before trying again, or 0 when a login may go ahead; counts nothing.
  int64_t RetryAfter(const std::string& username, const std::string& address, int64_t now);
  void RecordFailure(const std::string& username, const std::string& address, int64_t now);
  void RecordSuccess(const std::string& username);

 private:
  using Failures = std::deque<int64_t>;
  int64_t Check(std::unordered_map<std::string, Failures>& map, const std::string& key, int limit,
                int64_t now);
  void Prune(Failures& failures, int64_t now) const;
  void Sweep(std::unordered_map<std::string, Failures>& map, int64_t now);
  void RecordFailureLocked(const std::string& username, const std::string& address, int64_t now);
  static void Remove(std::unordered_map<std::string, Failures>& map, const std::string& key, int64_t at);

  ThrottleLimits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, Failures> byUsername_;
  std::unordered_map<std::string, Failures> byAddress_;
};

}  // namespace server

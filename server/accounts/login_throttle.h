// Counts failed logins per user name and per client address over a sliding window. Once either
// reaches its limit, further logins are refused until the oldest counted failure leaves the window.
// A login counts as a failure from the moment it is admitted, before its password is checked, and
// is taken back only if it succeeds: so however many logins arrive at once, no more passwords are
// checked for one name or address than its limit allows. A login that finds a limit full only of
// logins still being checked waits for one of them to end rather than being refused for failures
// that may never happen.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

struct ThrottleLimits {
  int failuresPerUsername = 5;
  int failuresPerAddress = 20;
  int64_t windowSeconds = 300;
  size_t maxTrackedKeys = 100000;  // beyond this, stale keys are swept so memory stays bounded
  size_t maxWaiting = 4096;        // logins waiting for others to end; more are told the server is busy
};

// What became of a login that asked to go ahead.
struct Admission {
  enum Kind { Admitted, Waiting, Refused, Full } kind = Admitted;
  int64_t retryAfterSeconds = 0;  // for Refused
};

enum class LoginOutcome { Failed, Succeeded, NotChecked };

// This one counts in the process; RedisLoginThrottle counts for every process that shares a Redis.
class LoginThrottle {
 public:
  explicit LoginThrottle(ThrottleLimits limits = {}) : limits_(limits) {}
  virtual ~LoginThrottle() = default;

  // Admitted: the login goes ahead, counted as a failure at `now` until Finish. Waiting: a limit is
  // full, but only with logins still being checked; `retry` is kept and handed back by the Finish
  // of one of them. Refused: failures alone fill a limit. Full: too many are waiting already.
  virtual Admission Admit(const std::string& username, const std::string& address, int64_t now,
                          std::function<void()> retry);
  // Ends an admitted login. Succeeded clears the name's count and takes this login off the
  // address's; NotChecked takes it off both; Failed leaves it counted. Returns the waiting logins
  // to run again (their Admit decides anew), for the caller to run outside any lock.
  virtual std::vector<std::function<void()>> Finish(const std::string& username, const std::string& address,
                                                    int64_t admittedAt, LoginOutcome outcome);
  // Forgets the waiting logins without running them (when the service stops); returns them.
  virtual std::vector<std::function<void()>> TakeWaiting();
  virtual size_t waiting() const;
  // Whether the shared store behind it answers (Redis); nullopt for one kept in the process.
  virtual std::optional<bool> BackendUp() const { return std::nullopt; }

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

  using Checking = std::unordered_map<std::string, int>;
  using Waiting = std::unordered_map<std::string, std::deque<std::function<void()>>>;
  // One login of `key` is no longer being checked: the waiting logins it may let in.
  void EndChecking(Checking& checking, Waiting& waiting, const std::string& key,
                   std::vector<std::function<void()>>& released);

  ThrottleLimits limits_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Failures> byUsername_;
  std::unordered_map<std::string, Failures> byAddress_;
  Checking checkingByUsername_, checkingByAddress_;  // admitted logins not yet finished
  Waiting waitingByUsername_, waitingByAddress_;     // by the key whose limit they wait on
  size_t waiting_ = 0;
};

}  // namespace server

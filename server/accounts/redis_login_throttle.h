// The login throttle of a cluster: failed logins per user name and per client address are counted
// in Redis, so that every HTTP process refuses alike. Same limits, sliding window and counting rule
// as the in-process throttle: one script checks both limits and counts the login in the same step,
// before its password is checked, so logins arriving together on any processes cannot all pass.
// A login that finds a limit full while logins admitted by this process are still being checked
// waits for them to end; one full of other processes' logins is refused. While Redis cannot be
// reached the process counts on its own (and says so once in the log), so logins are never
// unthrottled and never fail because of Redis.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/accounts/login_throttle.h"
#include "server/redis/redis_connection.h"
#include "server/redis/redis_url.h"

namespace server {

class RedisLoginThrottle final : public LoginThrottle {
 public:
  RedisLoginThrottle(ThrottleLimits limits, RedisUrl url);

  Admission Admit(const std::string& username, const std::string& address, int64_t now,
                  std::function<void()> retry) override;
  std::vector<std::function<void()>> Finish(const std::string& username, const std::string& address,
                                            int64_t admittedAt, LoginOutcome outcome) override;
  std::vector<std::function<void()>> TakeWaiting() override;
  size_t waiting() const override;
  std::optional<bool> BackendUp() const override { return !down_.load(); }

 private:
  // How an admitted login was counted: in Redis under `member`, or in the process (empty).
  struct Ticket {
    std::string member;
  };
  static std::string TicketKey(const std::string& username, const std::string& address, int64_t at);

  // One command on a pooled connection; null when Redis did not answer (the caller falls back).
  RedisReplyPtr Command(const std::vector<std::string>& args);
  void ReportDown(const std::string& why);

  ThrottleLimits limits_;
  RedisUrl url_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RedisConnection>> idle_;
  mutable std::mutex ticketsMutex_;
  std::unordered_map<std::string, std::deque<Ticket>> tickets_;  // admitted, not yet finished
  std::unordered_map<std::string, int> checking_;                // by folded name and by address
  std::vector<std::function<void()>> waiting_;                   // for one of those to end
  uint64_t finished_ = 0;                                        // logins counted in Redis that have ended
  std::atomic<int64_t> retryConnectAtMs_{0};  // after a failure, no new attempt before this
  std::atomic<bool> down_{false};
};

// The throttle for HttpServerOptions: in the process without a Redis address, else shared.
std::unique_ptr<LoginThrottle> MakeLoginThrottle(const ThrottleLimits& limits, const std::string& redisUrl,
                                                 std::string& error);

}  // namespace server

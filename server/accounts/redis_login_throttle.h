// The login throttle of a cluster: failed logins per user name and per client address are counted
// in Redis, so that every HTTP process refuses alike. Same limits and sliding window as the
// in-process throttle; while Redis cannot be reached the process counts on its own (and says so
// once in the log), so logins are never unthrottled and never fail because of Redis.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/accounts/login_throttle.h"
#include "server/redis/redis_connection.h"
#include "server/redis/redis_url.h"

namespace server {

class RedisLoginThrottle final : public LoginThrottle {
 public:
  RedisLoginThrottle(ThrottleLimits limits, RedisUrl url);

  int64_t RetryAfter(const std::string& username, const std::string& address, int64_t now) override;
  void RecordFailure(const std::string& username, const std::string& address, int64_t now) override;
  void RecordSuccess(const std::string& username) override;

 private:
  // One command on a pooled connection; null when Redis did not answer (the caller falls back).
  RedisReplyPtr Command(const std::vector<std::string>& args);
  void ReportDown(const std::string& why);

  ThrottleLimits limits_;
  RedisUrl url_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RedisConnection>> idle_;
  std::atomic<int64_t> retryConnectAtMs_{0};  // after a failure, no new attempt before this
  std::atomic<bool> down_{false};
};

// The throttle for HttpServerOptions: in the process without a Redis address, else shared.
std::unique_ptr<LoginThrottle> MakeLoginThrottle(const ThrottleLimits& limits, const std::string& redisUrl,
                                                 std::string& error);

}  // namespace server

#include "server/accounts/redis_login_throttle.h"

#include <hiredis/hiredis.h>

#include <cctype>
#include <chrono>

#include "protocol/secret_text.h"
#include "server/store/server_log.h"

namespace server {
namespace {

constexpr int kTimeoutMs = 500;
constexpr int64_t kRetryConnectMs = 1000;

// KEYS user and address counters; ARGV now, window, user limit, address limit. The seconds to wait.
constexpr const char* kCheckScript = R"lua(
local now = tonumber(ARGV[1])
local window = tonumber(ARGV[2])
local wait = 0
for i, key in ipairs(KEYS) do
  local limit = tonumber(ARGV[2 + i])
  redis.call('ZREMRANGEBYSCORE', key, '-inf', now - window)
  local n = redis.call('ZCARD', key)
  if n >= limit then
    local oldest = redis.call('ZRANGE', key, n - limit, n - limit, 'WITHSCORES')
    local w = tonumber(oldest[2]) + window - now
    if w < 1 then w = 1 end
    if w > wait then wait = w end
  end
end
return wait
)lua";

// KEYS user and address counters; ARGV now, window, a member unique to this failure.
constexpr const char* kRecordScript = R"lua(
for i, key in ipairs(KEYS) do
  redis.call('ZREMRANGEBYSCORE', key, '-inf', tonumber(ARGV[1]) - tonumber(ARGV[2]))
  redis.call('ZADD', key, ARGV[1], ARGV[3])
  redis.call('EXPIRE', key, ARGV[2])
end
return 1
)lua";

// User names are unique without regard to case, so their failures are counted that way too.
std::string UserKey(const std::string& username) {
  std::string key = "sortsmash:throttle:user:";
  for (char c : username) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::string AddressKey(const std::string& address) {
  return "sortsmash:throttle:address:" + address;
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RedisLoginThrottle::RedisLoginThrottle(ThrottleLimits limits, RedisUrl url)
    : LoginThrottle(limits), limits_(limits), url_(std::move(url)) {}

void RedisLoginThrottle::ReportDown(const std::string& why) {
  retryConnectAtMs_ = SteadyMs() + kRetryConnectMs;
  if (!down_.exchange(true))
    LogError("login throttle: Redis at " + url_.Display() + " does not answer (" + why +
             "); failed logins are counted in this process until it is back");
}

RedisReplyPtr RedisLoginThrottle::Command(const std::vector<std::string>& args) {
  std::unique_ptr<RedisConnection> connection;
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      connection = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  std::string error;
  if (!connection) {
    if (SteadyMs() < retryConnectAtMs_) return nullptr;
    connection = RedisConnection::Connect(url_, kTimeoutMs, error);
    if (!connection) {
      ReportDown(error);
      return nullptr;
    }
  }
  RedisReplyPtr reply = connection->Command(args, &error);
  if (!reply) {
    ReportDown(error);
    return nullptr;
  }
  if (IsErrorReply(reply.get())) {
    LogError("login throttle: Redis refused a command: " + std::string(ReplyText(reply.get())));
    reply.reset();
  } else if (down_.exchange(false)) {
    LogInfo("login throttle: Redis at " + url_.Display() + " answers again; failed logins are shared");
  }
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
  return reply;
}

int64_t RedisLoginThrottle::RetryAfter(const std::string& username, const std::string& address, int64_t now) {
  RedisReplyPtr reply =
      Command({"EVAL", kCheckScript, "2", UserKey(username), AddressKey(address), std::to_string(now),
               std::to_string(limits_.windowSeconds), std::to_string(limits_.failuresPerUsername),
               std::to_string(limits_.failuresPerAddress)});
  if (!reply || reply->type != REDIS_REPLY_INTEGER) return LoginThrottle::RetryAfter(username, address, now);
  return reply->integer;
}

void RedisLoginThrottle::RecordFailure(const std::string& username, const std::string& address, int64_t now) {
  RedisReplyPtr reply =
      Command({"EVAL", kRecordScript, "2", UserKey(username), AddressKey(address), std::to_string(now),
               std::to_string(limits_.windowSeconds), std::to_string(now) + ":" + protocol::RandomHex(8)});
  if (!reply) LoginThrottle::RecordFailure(username, address, now);
}

void RedisLoginThrottle::RecordSuccess(const std::string& username) {
  LoginThrottle::RecordSuccess(username);  // failures counted here while Redis was away
  Command({"DEL", UserKey(username)});
}

std::unique_ptr<LoginThrottle> MakeLoginThrottle(const ThrottleLimits& limits, const std::string& redisUrl,
                                                 std::string& error) {
  error.clear();
  if (redisUrl.empty()) return std::make_unique<LoginThrottle>(limits);
  auto url = ParseRedisUrlWithEnvironment(redisUrl, error);
  if (!url) return nullptr;
  return std::make_unique<RedisLoginThrottle>(limits, *url);
}

}  // namespace server

#include "server/accounts/redis_login_throttle.h"

#include <hiredis/hiredis.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <utility>

#include "base/secret_text.h"
#include "server/log/server_log.h"

namespace server {
namespace {

constexpr int kTimeoutMs = 500;
constexpr int64_t kRetryConnectMs = 1000;

// KEYS user and address counters; ARGV now, window, user limit, address limit, a member unique to
// this login. Checks both limits and, when neither is full, counts the login in both at once; the
// seconds to wait when one is full, else 0.
constexpr const char* kAdmitScript = R"lua(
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
if wait > 0 then return wait end
for i, key in ipairs(KEYS) do
  redis.call('ZADD', key, now, ARGV[5])
  redis.call('EXPIRE', key, window)
end
return 0
)lua";

// KEYS user and address counters; ARGV the login's member, "1" when it succeeded. A success clears
// the name's count and takes the login off the address's; a login never checked leaves both.
constexpr const char* kFinishScript = R"lua(
if ARGV[2] == '1' then
  redis.call('DEL', KEYS[1])
else
  redis.call('ZREM', KEYS[1], ARGV[1])
end
redis.call('ZREM', KEYS[2], ARGV[1])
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

std::string RedisLoginThrottle::TicketKey(const std::string& username, const std::string& address,
                                          int64_t at) {
  return UserKey(username) + "\n" + address + "\n" + std::to_string(at);
}

Admission RedisLoginThrottle::Admit(const std::string& username, const std::string& address, int64_t now,
                                    std::function<void()> retry) {
  for (;;) {
    uint64_t finishedBefore = 0;
    {
      std::lock_guard lock(ticketsMutex_);
      finishedBefore = finished_;
    }
    std::string member = std::to_string(now) + ":" + base::RandomHex(8);
    RedisReplyPtr reply =
        Command({"EVAL", kAdmitScript, "2", UserKey(username), AddressKey(address), std::to_string(now),
                 std::to_string(limits_.windowSeconds), std::to_string(limits_.failuresPerUsername),
                 std::to_string(limits_.failuresPerAddress), member});
    if (!reply || reply->type != REDIS_REPLY_INTEGER) {
      Admission local = LoginThrottle::Admit(username, address, now, std::move(retry));
      if (local.kind == Admission::Admitted) {
        std::lock_guard lock(ticketsMutex_);
        tickets_[TicketKey(username, address, now)].push_back(Ticket{});
      }
      return local;
    }
    std::lock_guard lock(ticketsMutex_);
    if (reply->integer == 0) {
      tickets_[TicketKey(username, address, now)].push_back(Ticket{member});
      ++checking_[UserKey(username)];
      ++checking_[AddressKey(address)];
      return {Admission::Admitted, 0};
    }
    // Logins this process is still checking may end as successes and make room; those of other
    // processes are out of sight, so a limit they fill is refused as one full of failures.
    if (checking_.count(UserKey(username)) == 0 && checking_.count(AddressKey(address)) == 0)
      return {Admission::Refused, reply->integer};
    // One that ended while Redis was asked would never hand this login back: ask again.
    if (finished_ != finishedBefore) continue;
    if (waiting_.size() >= limits_.maxWaiting) return {Admission::Full, 0};
    waiting_.push_back(std::move(retry));
    return {Admission::Waiting, 0};
  }
}

std::vector<std::function<void()>> RedisLoginThrottle::Finish(const std::string& username,
                                                              const std::string& address, int64_t admittedAt,
                                                              LoginOutcome outcome) {
  std::optional<Ticket> ticket;
  {
    std::lock_guard lock(ticketsMutex_);
    auto it = tickets_.find(TicketKey(username, address, admittedAt));
    if (it != tickets_.end()) {
      ticket = std::move(it->second.front());
      it->second.pop_front();
      if (it->second.empty()) tickets_.erase(it);
    }
  }
  if (!ticket || ticket->member.empty()) {
    // Counted in the process while Redis was away.
    if (outcome == LoginOutcome::Succeeded) Command({"DEL", UserKey(username)});
    return LoginThrottle::Finish(username, address, admittedAt, outcome);
  }
  if (outcome == LoginOutcome::Succeeded) LoginThrottle::RecordSuccess(username);  // failures counted here
  if (outcome != LoginOutcome::Failed)
    Command({"EVAL", kFinishScript, "2", UserKey(username), AddressKey(address), ticket->member,
             outcome == LoginOutcome::Succeeded ? "1" : "0"});
  std::lock_guard lock(ticketsMutex_);
  ++finished_;
  for (const std::string& key : {UserKey(username), AddressKey(address)})
    if (auto it = checking_.find(key); it != checking_.end() && --it->second <= 0) checking_.erase(it);
  // Each waiting login asks Redis again; it waits anew only while this process still checks others.
  return std::exchange(waiting_, {});
}

std::vector<std::function<void()>> RedisLoginThrottle::TakeWaiting() {
  std::vector<std::function<void()>> all = LoginThrottle::TakeWaiting();
  std::lock_guard lock(ticketsMutex_);
  for (auto& retry : waiting_) all.push_back(std::move(retry));
  waiting_.clear();
  return all;
}

size_t RedisLoginThrottle::waiting() const {
  size_t local = LoginThrottle::waiting();
  std::lock_guard lock(ticketsMutex_);
  return local + waiting_.size();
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

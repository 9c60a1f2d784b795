/*
 * Shares ended tickets between processes through one Redis stream that a single worker thread both
 * writes and reads. Add remembers a ticket here and queues it; the worker connects, sends the
 * queue and then reads, passing what it finds to the same Remember. queued_ is guarded by mutex_,
 * while the connection, lastId_ and reportedDown_ belong to the worker and need no lock. lastId_
 * survives a lost connection, so reading resumes after the last entry seen.
 */
#include "server/accounts/redis_ended_tickets.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdlib>

#include "server/accounts/account_service.h"
#include "server/log/server_log.h"

namespace server {
namespace {

constexpr int kCommandTimeoutMs = 1000;
constexpr int kBlockMs = 100;  // how long a read waits for news; an Add wakes the thread sooner
constexpr auto kRetryInterval = std::chrono::seconds(1);

}  // namespace

RedisEndedTickets::RedisEndedTickets(RedisUrl url) : url_(std::move(url)) {
  // Started in the body, not in the initializer list: thread_ is declared before connection_,
  // lastId_ and reportedDown_, which Run uses and which must exist first.
  thread_ = std::thread([this] { Run(); });
}

RedisEndedTickets::~RedisEndedTickets() {
  stop_ = true;
  wake_.notify_all();
  // The worker looks at stop_ between steps, so the join can last as long as the Redis call in
  // progress.
  thread_.join();
}

void RedisEndedTickets::Add(const std::string& ticketDigest, int64_t expiresAt) {
  // Comes before the queue, so this process knows the ticket at once, whatever state Redis is in.
  Remember(ticketDigest, expiresAt);
  {
    std::lock_guard lock(mutex_);
    queued_.emplace_back(ticketDigest, expiresAt);
  }
  wake_.notify_all();
}

void RedisEndedTickets::Run() {
  while (!stop_) {
    if (!connection_ && !Connect()) {
      std::unique_lock lock(mutex_);
      // The predicate tests stop_ alone, so an Add does not cut the pause short and attempts stay
      // about a second apart.
      wake_.wait_for(lock, kRetryInterval, [this] { return stop_.load(); });
      continue;
    }
    if (!SendQueued() || !ReadNew()) {
      // After a missing reply, later replies could no longer be matched to their commands, so the
      // connection is dropped and the next pass opens a new one.
      connection_.reset();
      if (!reportedDown_)
        LogEvent(base::LogLevel::Warning, "ended_tickets_unshared",
                 {{"redis", url_.Display()},
                  {"detail", "tickets ended here are refused here and sent once Redis is back"}});
      reportedDown_ = true;
    }
  }
}

bool RedisEndedTickets::Connect() {
  std::string error;
  connection_ = RedisConnection::Connect(url_, kCommandTimeoutMs, error);
  if (!connection_) {
    if (!reportedDown_)
      LogEvent(base::LogLevel::Warning, "ended_tickets_unshared",
               {{"redis", url_.Display()}, {"reason", error}});
    reportedDown_ = true;
    return false;
  }
  if (reportedDown_) LogEvent(base::LogLevel::Info, "ended_tickets_shared", {{"redis", url_.Display()}});
  reportedDown_ = false;
  return true;
}

bool RedisEndedTickets::SendQueued() {
  std::vector<std::pair<std::string, int64_t>> batch;
  {
    std::lock_guard lock(mutex_);
    // Takes the whole queue in one step, so Add never waits for the network.
    batch.swap(queued_);
  }
  if (batch.empty()) return true;
  // Stream IDs are Redis's milliseconds: an entry older than a session's lifetime (and a margin
  // for clocks that differ) names a ticket that has expired anyway.
  auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  // The 3600 is an hour's margin in seconds; the 1000 turns the sum into milliseconds. With "~"
  // Redis trims roughly, so some older entries may stay.
  std::string minId = std::to_string(nowMs - (kSessionSeconds + 3600) * 1000);
  for (const auto& [digest, expiresAt] : batch)
    connection_->Append(
        {"XADD", kEndedTicketsStream, "MINID", "~", minId, "*", "d", digest, "e", std::to_string(expiresAt)});
  for (size_t i = 0; i < batch.size(); ++i) {
    RedisReplyPtr reply = connection_->Reply();
    if (!reply) {
      std::lock_guard lock(mutex_);  // sent again once Redis is back
      // Replies come in the order of the commands. If the third of five is missing, the first two
      // are done and the other three go back ahead of newer tickets; one that did reach Redis may
      // then be in the stream twice.
      queued_.insert(queued_.begin(), batch.begin() + static_cast<std::ptrdiff_t>(i), batch.end());
      return false;
    }
  }
  return true;
}

bool RedisEndedTickets::ReadNew() {
  {
    std::lock_guard lock(mutex_);
    if (!queued_.empty()) return true;  // send those first
  }
  // XREAD returns entries after lastId_, so "0-0" reads from the start. mutex_ is not held while
  // this blocks.
  RedisReplyPtr reply = connection_->Command(
      {"XREAD", "COUNT", "1000", "BLOCK", std::to_string(kBlockMs), "STREAMS", kEndedTicketsStream, lastId_});
  if (!reply) return false;
  if (reply->type != REDIS_REPLY_ARRAY || reply->elements == 0) return true;  // nothing new
  const redisReply* stream = reply->element[0];
  if (stream->type != REDIS_REPLY_ARRAY || stream->elements != 2) return true;
  const redisReply* entries = stream->element[1];
  for (size_t i = 0; i < entries->elements; ++i) {
    const redisReply* entry = entries->element[i];
    if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2) continue;
    // Moves on before the fields are looked at, so an unusable entry is not read again.
    lastId_ = std::string(ReplyText(entry->element[0]));
    const redisReply* fields = entry->element[1];
    std::string digest;
    int64_t expiresAt = 0;
    for (size_t f = 0; f + 1 < fields->elements; f += 2) {
      std::string_view name = ReplyText(fields->element[f]);
      std::string value(ReplyText(fields->element[f + 1]));
      if (name == "d") digest = value;
      if (name == "e") expiresAt = std::strtoll(value.c_str(), nullptr, 10);
    }
    if (!digest.empty() && expiresAt > 0) Remember(digest, expiresAt);
  }
  return true;
}

std::shared_ptr<EndedTickets> MakeEndedTickets(const std::string& redisUrl, std::string& error) {
  error.clear();
  if (redisUrl.empty()) return std::make_shared<EndedTickets>();
  auto url = ParseRedisUrlWithEnvironment(redisUrl, error);
  // Only a bad address fails here; an unreachable Redis does not, since the worker does the
  // connecting.
  if (!url) return nullptr;
  return std::make_shared<RedisEndedTickets>(*url);
}

}  // namespace server

// One blocking connection to Redis (hiredis), for a thread of its own: connect with a deadline,
// log in, choose the database, and send commands as argument vectors (never formatted into a
// command text, so no value can change what a command does). Once broken it stays broken; the
// owner makes a new one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/redis/redis_url.h"

struct redisContext;
struct redisReply;

namespace server {

struct RedisReplyDeleter {
  void operator()(redisReply* reply) const;
};
using RedisReplyPtr = std::unique_ptr<redisReply, RedisReplyDeleter>;

class RedisConnection {
 public:
  // Null, with the reason in error, when Redis cannot be reached or refuses the login. The timeout
  // bounds the connect and every later command.
  static std::unique_ptr<RedisConnection> Connect(const RedisUrl& url, int timeoutMs, std::string& error);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // One command and its reply. Null when the connection broke (error says how); an error reply from
  // Redis is a reply, not a broken connection.
  RedisReplyPtr Command(const std::vector<std::string>& args, std::string* error = nullptr);
  // Pipelining: queue commands, then read their replies in order.
  void Append(const std::vector<std::string>& args);
  RedisReplyPtr Reply(std::string* error = nullptr);

  // For a subscriber: the socket to poll, reading what has arrived, and taking out whole replies.
  int fd() const;
  bool ReadArrived(std::string* error = nullptr);           // after the socket polled readable
  RedisReplyPtr NextArrived(std::string* error = nullptr);  // null when no whole reply waits
  bool Flush(std::string* error = nullptr);                 // sends what Append queued

  bool broken() const { return broken_; }

 private:
  explicit RedisConnection(redisContext* context) : context_(context) {}
  std::string Fail();

  redisContext* context_;
  bool broken_ = false;
};

// Text of a string, status or error reply; empty for other kinds.
std::string_view ReplyText(const redisReply* reply);
bool IsErrorReply(const redisReply* reply);

}  // namespace server

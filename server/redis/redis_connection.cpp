/*
 * Wraps one hiredis context. Replies are read either by blocking, with Command or with Append and
 * then Reply, or by polling, with Append, Flush, ReadArrived and NextArrived. Failures of the
 * hiredis calls after the connect go through Fail, which sets broken_, and from then on the
 * sending and reading methods give up without using the socket.
 */
#include "server/redis/redis_connection.h"

#include <hiredis/hiredis.h>

#include <sys/time.h>

namespace server {

void RedisReplyDeleter::operator()(redisReply* reply) const {
  if (reply) freeReplyObject(reply);
}

// The view points into the reply and is valid only while the reply lives. It takes its length from
// the reply, so text with null bytes stays whole.
std::string_view ReplyText(const redisReply* reply) {
  if (!reply || !reply->str) return {};
  if (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS &&
      reply->type != REDIS_REPLY_ERROR)
    return {};
  return std::string_view(reply->str, reply->len);
}

bool IsErrorReply(const redisReply* reply) {
  return reply && reply->type == REDIS_REPLY_ERROR;
}

std::unique_ptr<RedisConnection> RedisConnection::Connect(const RedisUrl& url, int timeoutMs,
                                                          std::string& error) {
  // Splits milliseconds into seconds and microseconds: 2500 becomes 2 and 500000.
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  redisContext* context = redisConnectWithTimeout(url.host.c_str(), url.port, tv);
  if (!context) {
    error = "out of memory";
    return nullptr;
  }
  // A failed connect still returns a context; its message must be copied out before the context is
  // freed.
  if (context->err) {
    error = context->errstr;
    redisFree(context);
    return nullptr;
  }
  redisSetTimeout(context, tv);
  // From here on the connection owns the context, so each early return below frees it.
  std::unique_ptr<RedisConnection> connection(new RedisConnection(context));
  auto require = [&](const std::vector<std::string>& args, const char* what) {
    std::string why;
    RedisReplyPtr reply = connection->Command(args, &why);
    if (!reply) {
      error = why;
      return false;
    }
    if (IsErrorReply(reply.get())) {
      error = std::string(what) + ": " + std::string(ReplyText(reply.get()));
      return false;
    }
    return true;
  };
  // AUTH takes either a password alone, for the default user, or a user name and a password. It
  // must come before SELECT, which a server that requires a login would refuse. A new connection
  // starts in database 0, so that one needs no SELECT.
  if (!url.password.empty()) {
    std::vector<std::string> auth{"AUTH"};
    if (!url.username.empty()) auth.push_back(url.username);
    auth.push_back(url.password);
    if (!require(auth, "Redis refused the login")) return nullptr;
  }
  if (url.database != 0 && !require({"SELECT", std::to_string(url.database)}, "Redis refused the database"))
    return nullptr;
  return connection;
}

RedisConnection::~RedisConnection() {
  redisFree(context_);
}

std::string RedisConnection::Fail() {
  broken_ = true;
  return context_->err ? std::string(context_->errstr) : std::string("the connection broke");
}

RedisReplyPtr RedisConnection::Command(const std::vector<std::string>& args, std::string* error) {
  Append(args);
  return Reply(error);
}

void RedisConnection::Append(const std::vector<std::string>& args) {
  if (broken_) return;
  // The pointers refer to the caller's strings, which hiredis copies into its output buffer before
  // returning. Explicit lengths keep a value with spaces or null bytes one argument.
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const std::string& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
      REDIS_OK)
    Fail();
}

RedisReplyPtr RedisConnection::Reply(std::string* error) {
  if (broken_) {
    if (error) *error = "the connection broke";
    return nullptr;
  }
  void* reply = nullptr;
  // Sends what is still queued, then blocks until one whole reply is in. Each Append needs its own
  // Reply, or a later Command would receive an earlier command's answer.
  if (redisGetReply(context_, &reply) != REDIS_OK || !reply) {
    std::string why = Fail();
    if (error) *error = why;
    return nullptr;
  }
  return RedisReplyPtr(static_cast<redisReply*>(reply));
}

int RedisConnection::fd() const {
  return context_->fd;
}

bool RedisConnection::ReadArrived(std::string* error) {
  if (!broken_ && redisBufferRead(context_) == REDIS_OK) return true;
  std::string why = Fail();
  if (error) *error = why;
  return false;
}

// One read may bring several replies or part of one, so call this until it returns null. Null also
// means a broken connection; broken() tells the two apart.
RedisReplyPtr RedisConnection::NextArrived(std::string* error) {
  if (broken_) return nullptr;
  void* reply = nullptr;
  if (redisGetReplyFromReader(context_, &reply) != REDIS_OK) {
    std::string why = Fail();
    if (error) *error = why;
    return nullptr;
  }
  return RedisReplyPtr(static_cast<redisReply*>(reply));
}

bool RedisConnection::Flush(std::string* error) {
  int done = 0;
  while (!broken_ && !done) {
    // One write may take only part of the buffer; done is set once it is empty.
    if (redisBufferWrite(context_, &done) != REDIS_OK) {
      std::string why = Fail();
      if (error) *error = why;
      return false;
    }
  }
  return !broken_;
}

}  // namespace server

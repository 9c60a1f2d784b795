// The ended tickets of a cluster: every process adds the tickets its account service ends to one
// Redis stream and follows the stream for the others', on a thread of its own, so that a logout at
// one process's HTTP service keeps the ticket out of every process's rooms. A process that starts
// (or gets Redis back) reads the stream from its start; entries older than a ticket's lifetime are
// trimmed as new ones are added. While Redis cannot be reached the process still refuses the
// tickets it ended itself, and sends them once Redis is back (said once in the log).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/accounts/ended_tickets.h"
#include "server/redis/redis_connection.h"
#include "server/redis/redis_url.h"

namespace server {

inline constexpr const char* kEndedTicketsStream = "sortsmash:ended-tickets";

class RedisEndedTickets final : public EndedTickets {
 public:
  explicit RedisEndedTickets(RedisUrl url);
  ~RedisEndedTickets() override;
  RedisEndedTickets(const RedisEndedTickets&) = delete;
  RedisEndedTickets& operator=(const RedisEndedTickets&) = delete;

  void Add(const std::string& ticketDigest, int64_t expiresAt) override;

 private:
  void Run();
  bool Connect();
  bool SendQueued();
  bool ReadNew();

  RedisUrl url_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::pair<std::string, int64_t>> queued_;  // ended here, not yet in Redis
  std::atomic<bool> stop_{false};
  std::thread thread_;

  // The worker thread's own state.
  std::unique_ptr<RedisConnection> connection_;
  std::string lastId_ = "0-0";  // the last stream entry read
  bool reportedDown_ = false;
};

// The ended tickets for HttpServerOptions: this process's alone without a Redis address, else the
// cluster's.
std::shared_ptr<EndedTickets> MakeEndedTickets(const std::string& redisUrl, std::string& error);

}  // namespace server

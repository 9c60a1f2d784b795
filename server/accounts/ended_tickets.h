// Session tickets whose session ended (a logout, a new sign-in of the device) before they expire.
// A ticket is checked by its signature alone wherever the database is not at hand, so the room
// service asks this set before it lets a ticket's player in. The account service adds to it as it
// ends sessions; in a cluster the shared set (RedisEndedTickets) also hears of every other
// process's. Entries go once their ticket would have expired anyway. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class EndedTickets {
 public:
  virtual ~EndedTickets() = default;

  // `ticketDigest` is SecretDigest of the ticket, as the sessions table keeps it.
  virtual void Add(const std::string& ticketDigest, int64_t expiresAt);
  bool Contains(const std::string& ticketDigest, int64_t now) const;
  size_t size() const;

 protected:
  // Into this process's set only (what another process ended).
  void Remember(const std::string& ticketDigest, int64_t expiresAt);

 private:
  void PruneLocked(int64_t now) const;

  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, int64_t> ended_;  // digest -> the ticket's expiry
  mutable int64_t lastPrune_ = 0;
};

}  // namespace server

#include "server/accounts/ended_tickets.h"

namespace server {

void EndedTickets::Add(const std::string& ticketDigest, int64_t expiresAt) {
  Remember(ticketDigest, expiresAt);
}

void EndedTickets::Remember(const std::string& ticketDigest, int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  int64_t& at = ended_[ticketDigest];
  if (expiresAt > at) at = expiresAt;
}

bool EndedTickets::Contains(const std::string& ticketDigest, int64_t now) const {
  std::lock_guard lock(mutex_);
  // Pruned at most once a minute, by whoever asks: a Hello, not a datagram.
  if (now - lastPrune_ >= 60) PruneLocked(now);
  auto it = ended_.find(ticketDigest);
  return it != ended_.end() && it->second > now;
}

size_t EndedTickets::size() const {
  std::lock_guard lock(mutex_);
  return ended_.size();
}

void EndedTickets::PruneLocked(int64_t now) const {
  lastPrune_ = now;
  std::erase_if(ended_, [now](const auto& entry) { return entry.second <= now; });
}

}  // namespace server

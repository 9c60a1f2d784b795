#include "server/http/pending_handshakes.h"

#include <utility>

namespace server {

uint64_t PendingHandshakes::Add(std::function<void()> close) {
  std::lock_guard lock(mutex_);
  uint64_t id = nextId_++;
  pending_.emplace(id, std::move(close));
  return id;
}

void PendingHandshakes::Remove(uint64_t id) {
  std::lock_guard lock(mutex_);
  pending_.erase(id);
}

bool PendingHandshakes::CloseOldest() {
  std::function<void()> close;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return false;
    close = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
  }
  close();  // outside the lock: the connection's own Remove may run at once
  return true;
}

}  // namespace server

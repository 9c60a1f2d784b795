// The TLS handshakes under way, oldest first, so that a newcomer finding every place taken can
// take the place of the oldest (which is closed) rather than be shut out until a crowd of stalled
// handshakes reaches its deadline. Thread-safe: connections come and go on their own strands.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace server {

class PendingHandshakes {
 public:
  // `close` ends the handshake's connection (from any thread); the id is for Remove.
  uint64_t Add(std::function<void()> close);
  // The handshake ended, either way: it can no longer be chosen.
  void Remove(uint64_t id);
  // Closes the oldest handshake under way; false when there is none.
  bool CloseOldest();

 private:
  std::mutex mutex_;
  uint64_t nextId_ = 1;
  std::map<uint64_t, std::function<void()>> pending_;  // by id: the oldest first
};

}  // namespace server

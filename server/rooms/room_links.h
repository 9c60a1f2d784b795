// Room-service clients that reach a loop thread through another transport than ENet (WebSocket on
// the HTTP port): the transport's threads post what happens to a link, and the loop hands it to
// its RoomService in the same way as an ENet peer's events, on the loop's own thread. Its replies
// go back through the link.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/room_protocol.h"
#include "server/rooms/room_service.h"

namespace rooms {

// The transport's end of one client; called on the loop's thread, so it must only queue. The
// transport owns it: the loop holds it weakly, so a connection ends with its transport.
class RoomLink {
 public:
  virtual ~RoomLink() = default;
  virtual void Deliver(std::span<const uint8_t> bytes) = 0;  // one message, in order
  // Sends what was delivered, then closes with the reason. Nothing is delivered after it.
  virtual void Close(DisconnectReason reason) = 0;
};

// Peer ids of links carry this bit, so that they never meet an ENet peer's.
inline constexpr PeerId kLinkPeerBit = PeerId(1) << 63;

class RoomLinks {
 public:
  RoomLinks();
  ~RoomLinks();
  RoomLinks(const RoomLinks&) = delete;
  RoomLinks& operator=(const RoomLinks&) = delete;

  // From any thread. The id names the link in the calls below.
  PeerId Connect(std::shared_ptr<RoomLink> link, std::string address);
  void Receive(PeerId peer, std::vector<uint8_t> bytes);
  // A message over what the transport reads; the service refuses it and the link is closed.
  void TooLarge(PeerId peer, size_t bytes);
  void Gone(PeerId peer);  // the client closed, or the connection broke

  // The loop's side. A file descriptor that turns readable when something was posted.
  int wakeFd() const { return wakeFd_; }
  // Hands what was posted to the service; while draining, a newcomer is told at once.
  void Dispatch(RoomService& service, double nowSeconds, bool draining);
  // Returns false when the peer is not a link of this loop.
  bool Send(PeerId peer, std::span<const uint8_t> bytes);
  bool Disconnect(PeerId peer, DisconnectReason reason);
  // Closes every link with the reason and tells the service each has gone (a drain, a stop).
  void CloseAll(RoomService& service, DisconnectReason reason, DisconnectKind kind);
  // The loop has ended: what is still posted is answered, and a link that connects from now on
  // is closed at once with the reason.
  void Shut(RoomService& service, double nowSeconds, DisconnectReason reason);
  size_t size() const { return open_.size(); }

 private:
  struct Posted {
    enum class Kind { Connect, Receive, TooLarge, Gone } kind;
    PeerId peer;
    std::weak_ptr<RoomLink> link;
    std::string address;
    std::vector<uint8_t> bytes;
    size_t tooLargeBytes = 0;
  };
  void Post(Posted posted);

  std::mutex mutex_;
  std::vector<Posted> posted_;  // under mutex_
  bool shut_ = false;           // under mutex_
  std::vector<Posted> taken_;   // the loop's
  std::atomic<uint64_t> nextId_{1};
  int wakeFd_ = -1;
  std::unordered_map<PeerId, std::weak_ptr<RoomLink>> open_;  // the loop's
};

}  // namespace rooms

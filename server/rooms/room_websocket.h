// The room service over WebSocket, for the browser game: GET /rooms on the HTTP port upgrades to
// a WebSocket whose binary messages are the room protocol's messages, one a frame, handed to a
// room-service loop as its ENet peers' are (same codec, limits, strikes and going-away reasons).
// `/rooms?port=P` asks for the loop that serves the hosts on UDP port P, where a
// RoomServedElsewhere sends a client; a port of no loop is served by the least busy one.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "server/http/websocket_endpoint.h"
#include "server/rooms/room_server.h"

namespace rooms {

// The close code of a server's disconnect: 4000 plus the ENet disconnect data.
inline constexpr uint16_t kCloseCodeBase = 4000;

struct RoomWebSocketOptions {
  // A client that answers no ping for this long is dropped, as ENet drops a silent peer.
  std::chrono::milliseconds idleTimeout{10000};
  std::chrono::milliseconds handshakeTimeout{5000};
  // What may wait for a client that does not read; beyond it the client is dropped.
  size_t maxQueuedBytes = 4 * 1024 * 1024;
};

class RoomWebSocketEndpoint final : public server::WebSocketEndpoint {
 public:
  RoomWebSocketEndpoint(const RoomServer& rooms, RoomWebSocketOptions options = {});

  bool Takes(const server::HttpRequest& request) const override;
  void Accept(server::PlainStream stream, server::HttpRequest request, server::AddressSlot slot) override;
  void Accept(server::TlsStream stream, server::HttpRequest request, server::AddressSlot slot) override;
  void Stopping() override;

  // Whether the connections of one listener may still be handed work from the room loops: closed
  // when that listener stops, before its I/O goes away.
  struct Gate {
    std::mutex mutex;
    bool open = true;
  };

 private:
  template <class Stream>
  void Start(Stream stream, server::HttpRequest request, server::AddressSlot slot);

  const RoomServer& rooms_;
  RoomWebSocketOptions options_;
  std::mutex gateMutex_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();  // the running listener's
};

}  // namespace rooms

// The room client's link to the server: connect, send reliable ordered messages, poll events.
// The ENet link is room_transport_enet.cpp; the client's rules never see ENet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace platform {

struct RoomTransportTimeouts {
  uint32_t connectTimeoutMs = 5000;
  uint32_t timeoutMs = 10000;  // an unanswered connection is dropped after this long
  uint32_t timeoutMinimumMs = 5000;
  uint32_t pingIntervalMs = 500;
};

class RoomTransport {
 public:
  enum class EventType { Connected, Received, Disconnected };
  struct Event {
    EventType type;
    std::span<const uint8_t> bytes;  // Received: valid during the callback only
    uint32_t disconnectData = 0;     // Disconnected: the server's reason, 0 for a timeout
  };

  virtual ~RoomTransport() = default;
  virtual bool Connect(const std::string& host, uint16_t port, const RoomTransportTimeouts& timeouts) = 0;
  virtual bool Send(std::span<const uint8_t> bytes) = 0;
  virtual void Disconnect() = 0;    // a goodbye; Disconnected follows
  virtual void DropSilently() = 0;  // vanish without a goodbye, as a crashed game would
  // Delivers what has arrived, without waiting longer than timeoutMs.
  virtual void Poll(const std::function<void(const Event&)>& onEvent, uint32_t timeoutMs) = 0;
};

// The platform's link: ENet on the desktop (room_transport_enet.cpp), a WebSocket to the page's
// server in the browser (platform/web/room_transport_websocket.cpp).
std::unique_ptr<RoomTransport> MakeRoomTransport();

}  // namespace platform

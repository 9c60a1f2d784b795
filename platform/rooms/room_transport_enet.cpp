#include <enet/enet.h>

#include <memory>

#include "platform/rooms/room_transport.h"
#include "protocol/enet_library.h"
#include "protocol/room_protocol.h"

namespace platform {

namespace {

constexpr uint32_t kGoodbye = static_cast<uint32_t>(rooms::DisconnectReason::Goodbye);

struct PacketDeleter {
  void operator()(ENetPacket* p) const { enet_packet_destroy(p); }
};

class EnetRoomTransport final : public RoomTransport {
 public:
  EnetRoomTransport() : enetReady_(rooms::AcquireEnet()) {}
  ~EnetRoomTransport() override {
    // A goodbye still on its way (a disconnect asked for and not yet answered) goes out now: one
    // queued already is flushed (disconnecting again would drop it unsent), any other is sent.
    if (peer_ && peer_->state == ENET_PEER_STATE_DISCONNECTING) {
      enet_host_flush(host_);
    } else if (peer_ && peer_->state != ENET_PEER_STATE_DISCONNECTED &&
               peer_->state != ENET_PEER_STATE_ZOMBIE) {
      enet_peer_disconnect_now(peer_, kGoodbye);
    }
    DestroyHost();
    if (enetReady_) rooms::ReleaseEnet();
  }

  bool Connect(const std::string& host, uint16_t port, const RoomTransportTimeouts& t) override {
    DestroyHost();
    if (!enetReady_) return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    address.port = port;
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!host_) return false;
    host_->maximumPacketSize = rooms::kMaxMessageBytes;
    peer_ = enet_host_connect(host_, &address, 2, 0);
    if (!peer_) {
      DestroyHost();
      return false;
    }
    // During the handshake the connect timeout governs; once connected, the regular one.
    enet_peer_timeout(peer_, 0, std::min(t.connectTimeoutMs, t.timeoutMinimumMs), t.connectTimeoutMs);
    timeouts_ = t;
    return true;
  }

  bool Send(std::span<const uint8_t> bytes) override {
    if (!peer_ || peer_->state != ENET_PEER_STATE_CONNECTED) return false;
    std::unique_ptr<ENetPacket, PacketDeleter> packet(
        enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    if (!packet || enet_peer_send(peer_, 0, packet.get()) != 0) return false;
    packet.release();  // ENet owns it once the send succeeded
    return true;
  }

  void Disconnect() override {
    // After what is still queued: a plain disconnect drops the queues, and with them the calls and
    // the leave sent in the same frame (the master's quit that takes everyone out of the room).
    if (peer_) enet_peer_disconnect_later(peer_, kGoodbye);
  }

  void DropSilently() override {
    // Destroying the host resets the peer without telling the server.
    DestroyHost();
    dropped_ = true;
  }

  void Poll(const std::function<void(const Event&)>& onEvent, uint32_t timeoutMs) override {
    if (dropped_) {
      dropped_ = false;
      onEvent({EventType::Disconnected, {}, 0});
      return;
    }
    if (!host_) return;
    ENetEvent ev;
    int got = enet_host_service(host_, &ev, timeoutMs);
    while (got > 0 && host_) {
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
          enet_peer_timeout(peer_, 0, timeouts_.timeoutMinimumMs, timeouts_.timeoutMs);
          enet_peer_ping_interval(peer_, timeouts_.pingIntervalMs);
          onEvent({EventType::Connected, {}, 0});
          break;
        case ENET_EVENT_TYPE_RECEIVE: {
          std::unique_ptr<ENetPacket, PacketDeleter> packet(ev.packet);
          onEvent({EventType::Received, {packet->data, packet->dataLength}, 0});
          break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          uint32_t data = ev.data;
          DestroyHost();  // first, so that the handler may connect again
          onEvent({EventType::Disconnected, {}, data});
          return;
        }
        default:
          break;
      }
      if (!host_) return;  // the handler dropped the connection
      got = enet_host_check_events(host_, &ev);
    }
    if (host_) enet_host_flush(host_);
  }

 private:
  void DestroyHost() {
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
  }

  bool enetReady_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  RoomTransportTimeouts timeouts_;
  bool dropped_ = false;
};

}  // namespace

std::unique_ptr<RoomTransport> MakeRoomTransport() {
  return std::make_unique<EnetRoomTransport>();
}

}  // namespace platform

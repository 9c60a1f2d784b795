// A room service that welcomes players and lets them into its lobby but never answers anything
// else: a join sent to it never completes. Serviced from the test's own thread (an engine pump).
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/enet_library.h"
#include "protocol/room_codec.h"

namespace game::testing {

// Runs a small ENet host on a loopback port and handles traffic only inside Service(), so the
// owner must keep calling it for a client to get anywhere. Hello is answered with a Welcome that
// echoes its region and version, JoinLobby with LobbyJoined and then an empty room list, and
// JoinRoom only raises a counter. If no host can be created, port() stays 0 and Service() does
// nothing.
class SilentRoomServer {
 public:
  SilentRoomServer() {
    acquired_ = rooms::AcquireEnet();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    // Port 0 lets the system pick a free port, which is why the bound address is read back from
    // the socket below.
    address.port = 0;
    host_ = enet_host_create(&address, 8, 2, 0, 0);
    if (!host_) return;
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    port_ = bound.port;
  }
  ~SilentRoomServer() {
    if (host_) enet_host_destroy(host_);
    if (acquired_) rooms::ReleaseEnet();
  }
  SilentRoomServer(const SilentRoomServer&) = delete;
  SilentRoomServer& operator=(const SilentRoomServer&) = delete;

  uint16_t port() const { return port_; }
  int joinsIgnored() const { return joinsIgnored_; }

  void Service() {
    if (!host_) return;
    ENetEvent ev;
    // A timeout of 0 drains what is already waiting and returns without blocking the test's
    // thread.
    while (enet_host_service(host_, &ev, 0) > 0) {
      if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
      rooms::DecodeResult decoded =
          rooms::Decode(std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength));
      // The receiver owns the packet. Destroying it before the check below frees the undecodable
      // ones as well.
      enet_packet_destroy(ev.packet);
      if (!decoded.ok) continue;
      if (auto* hello = std::get_if<rooms::Hello>(&decoded.message)) {
        Send(ev.peer, rooms::Welcome{hello->region, hello->gameVersion});
      } else if (std::holds_alternative<rooms::JoinLobby>(decoded.message)) {
        Send(ev.peer, rooms::LobbyJoined{});
        Send(ev.peer, rooms::RoomList{true, {}});
      } else if (std::holds_alternative<rooms::JoinRoom>(decoded.message)) {
        ++joinsIgnored_;
      }
    }
    // Sending only queues a packet, so the flush puts the replies on the wire now and not at the
    // next Service().
    enet_host_flush(host_);
  }

 private:
  void Send(ENetPeer* peer, const rooms::Message& message) {
    std::vector<uint8_t> bytes = rooms::Encode(message);
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  }

  bool acquired_ = false;
  ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  int joinsIgnored_ = 0;
};

}  // namespace game::testing

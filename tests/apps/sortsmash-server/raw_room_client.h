// A room-service client written against the wire protocol alone: one ENet peer, messages encoded
// with the codec, the server's disconnect data kept. Waits are ENet's own (service with a timeout).
#pragma once

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <vector>

#include "protocol/enet_library.h"
#include "protocol/room_codec.h"

namespace server_app_test {

// Plays one client of the room service over loopback, driven by the test's own thread. The
// constructor starts the connection without waiting for it; nothing arrives until PumpUntil
// services ENet, which hands each event to Handle. Handle records the connection state and appends
// decoded messages to an inbox that Got and All search. The inbox is not emptied, so both see the
// whole history, and a test waits for connected() before it sends.
class RawRoomClient {
 public:
  // Means that no disconnect has been seen; 0 would not do, since ENet reports 0 when a connection
  // times out.
  static constexpr uint32_t kNoDisconnect = 0xffffffff;

  explicit RawRoomClient(uint16_t port) {
    acquired_ = rooms::AcquireEnet();
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    if (host_) peer_ = enet_host_connect(host_, &address, 2, 0);
  }
  ~RawRoomClient() {
    // Destroying the host resets its peer without telling the server, and it must come before the
    // library is released.
    if (host_) enet_host_destroy(host_);
    if (acquired_) rooms::ReleaseEnet();
  }
  RawRoomClient(const RawRoomClient&) = delete;
  RawRoomClient& operator=(const RawRoomClient&) = delete;

  void Send(const rooms::Message& m) {
    std::vector<uint8_t> bytes = rooms::Encode(m);
    // ENet copies the bytes here, so the vector may go at return. Reliable packets on one channel
    // arrive in the order sent, which tests rely on.
    enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }

  // Services ENet until `done` holds or `timeout` passes; true if it held.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      ENetEvent ev;
      // Waits at most 10 ms a turn so that done is asked again soon; with 4 ms left it waits 4.
      int got = enet_host_service(host_, &ev, static_cast<enet_uint32>(std::min<int64_t>(left.count(), 10)));
      for (; got > 0; got = enet_host_check_events(host_, &ev)) Handle(ev);
    }
    return true;
  }

  template <class T>
  bool Got() const {
    for (const rooms::Message& m : inbox_)
      if (std::holds_alternative<T>(m)) return true;
    return false;
  }

  template <class T>
  std::vector<T> All() const {
    std::vector<T> out;
    for (const rooms::Message& m : inbox_)
      if (const T* t = std::get_if<T>(&m)) out.push_back(*t);
    return out;
  }

  bool connected() const { return connected_; }
  uint32_t disconnectData() const { return disconnectData_; }
  std::chrono::steady_clock::time_point disconnectedAt() const { return disconnectedAt_; }

 private:
  void Handle(ENetEvent& ev) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        rooms::DecodeResult d = rooms::Decode({ev.packet->data, ev.packet->dataLength});
        if (d.ok) inbox_.push_back(std::move(d.message));
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        connected_ = false;
        disconnectData_ = ev.data;
        disconnectedAt_ = std::chrono::steady_clock::now();
        break;
      default:
        break;
    }
  }

  bool acquired_ = false;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  uint32_t disconnectData_ = kNoDisconnect;
  std::chrono::steady_clock::time_point disconnectedAt_;
  std::vector<rooms::Message> inbox_;
};

}  // namespace server_app_test

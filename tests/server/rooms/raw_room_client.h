// A bare ENet client of a real room server, for tests that need the wire itself: it sends any
// bytes, records every message and the disconnect, and waits by servicing ENet up to a deadline
// that only stops a broken test.
#pragma once

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/enet_library.h"
#include "protocol/room_codec.h"

namespace rooms {

class RawRoomClient {
 public:
  static constexpr double kGiveUpSeconds = 30;  // loopback answers in milliseconds

  RawRoomClient() {
    enetReady_ = AcquireEnet();
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    if (host_) host_->maximumPacketSize = 1 << 20;  // so that the test can send what a client must not
  }
  ~RawRoomClient() {
    if (peer_ && connected) enet_peer_disconnect_now(peer_, 0);
    if (host_) enet_host_destroy(host_);
    if (enetReady_) ReleaseEnet();
  }
  RawRoomClient(const RawRoomClient&) = delete;
  RawRoomClient& operator=(const RawRoomClient&) = delete;

  bool Connect(uint16_t port) {
    if (!host_) return false;
    if (peer_ && connected) enet_peer_disconnect_now(peer_, 0);
    connected = false;
    disconnected = false;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, 2, 0);
    return peer_ && WaitUntil([this] { return connected || disconnected; }) && connected;
  }
  // Connects and says hello; true once welcomed.
  bool Join(uint16_t port, const std::string& name) {
    if (!Connect(port)) return false;
    size_t before = inbox.size();
    Send(Hello{"v1", 0, name});
    return WaitUntil([&] { return Has<Welcome>(before); });
  }

  void Send(const Message& m) { SendBytes(Encode(m)); }
  void SendBytes(const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer_, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host_);
  }

  void Pump(uint32_t waitMs) {
    ENetEvent ev;
    for (int got = enet_host_service(host_, &ev, waitMs); got > 0; got = enet_host_service(host_, &ev, 0)) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        connected = false;
        disconnected = true;
        disconnectData = ev.data;
      }
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        DecodeResult d = Decode({ev.packet->data, ev.packet->dataLength});
        if (d.ok) inbox.push_back(std::move(d.message));
        enet_packet_destroy(ev.packet);
      }
    }
  }
  bool WaitUntil(const std::function<bool()>& done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kGiveUpSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      Pump(2);
    }
    return true;
  }

  template <class T>
  bool Has(size_t from = 0) const {
    for (size_t i = from; i < inbox.size(); ++i)
      if (std::holds_alternative<T>(inbox[i])) return true;
    return false;
  }
  template <class T>
  std::vector<T> All() const {
    std::vector<T> out;
    for (const Message& m : inbox)
      if (auto* t = std::get_if<T>(&m)) out.push_back(*t);
    return out;
  }

  std::vector<Message> inbox;
  bool connected = false;
  bool disconnected = false;
  uint32_t disconnectData = 0;

 private:
  bool enetReady_ = false;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

}  // namespace rooms

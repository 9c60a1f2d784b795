// Records what the room service sends and whom it disconnects, decoded, for tests without sockets.
#pragma once

#include <map>
#include <vector>

#include "protocol/room_codec.h"
#include "server/rooms/room_service.h"

namespace rooms {

class FakeOutbox : public RoomOutbox {
 public:
  void Send(std::span<const PeerId> peers, std::span<const uint8_t> bytes) override {
    DecodeResult d = Decode(bytes);
    ++sends;
    if (!d.ok) ++undecodable;  // the server must never send what it would refuse
    for (PeerId p : peers) {
      raw[p].emplace_back(bytes.begin(), bytes.end());
      if (d.ok) inbox[p].push_back(d.message);
    }
  }
  void Disconnect(PeerId peer, DisconnectReason reason) override { disconnected[peer] = reason; }

  template <class T>
  std::vector<T> All(PeerId peer) const {
    std::vector<T> out;
    if (auto it = inbox.find(peer); it != inbox.end())
      for (const Message& m : it->second)
        if (auto* t = std::get_if<T>(&m)) out.push_back(*t);
    return out;
  }

  std::map<PeerId, std::vector<Message>> inbox;
  std::map<PeerId, std::vector<std::vector<uint8_t>>> raw;
  std::map<PeerId, DisconnectReason> disconnected;
  int sends = 0;
  int undecodable = 0;
};

}  // namespace rooms

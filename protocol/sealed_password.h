// Room passwords on the wire: the client seals each one (libsodium crypto_box_seal) to the room
// service's key, which the Welcome announces together with a challenge of this connection, so that
// no password travels in the clear and a sealed box copied off the wire opens for no other
// connection. Sealed: crypto_box_seal(challenge || password) under the server's public key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/room_protocol.h"

namespace rooms {

// Generated when the room service starts, kept in memory only; the secret half never leaves it.
class RoomKeyPair {
 public:
  RoomKeyPair();
  ~RoomKeyPair();  // wipes the secret key
  RoomKeyPair(const RoomKeyPair&) = delete;
  RoomKeyPair& operator=(const RoomKeyPair&) = delete;

  const RoomKey& publicKey() const { return public_; }
  // The password sealed for this key and this challenge; nullopt for a box that does not open
  // (another key, another connection's challenge, altered bytes) or a password that breaks the
  // rules (empty, over kMaxPasswordBytes, not UTF-8). An empty `sealed` is the empty password.
  std::optional<std::string> Open(std::string_view sealed, const Challenge& challenge) const;

 private:
  RoomKey public_{};
  std::array<uint8_t, 32> secret_{};
};

Challenge NewChallenge();

// The empty password stays empty (no password); nullopt for one over kMaxPasswordBytes.
std::optional<std::string> SealPassword(std::string_view password, const RoomKey& key,
                                        const Challenge& challenge);

}  // namespace rooms

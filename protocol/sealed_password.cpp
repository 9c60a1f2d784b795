/*
 * Seals room passwords to a server's public key and opens them again, tying each box to one
 * connection through a challenge placed in front of the password. SealPassword needs the public
 * key and challenge that Open will later be used with. An empty password skips encryption in both
 * directions.
 */
#include "protocol/sealed_password.h"

#include <sodium.h>

#include <vector>

#include "base/secret_text.h"
#include "protocol/room_codec.h"

namespace rooms {

// The protocol header writes these sizes as plain numbers, so a mismatch with libsodium must stop
// the build.
static_assert(kRoomKeyBytes == crypto_box_PUBLICKEYBYTES);
static_assert(kSealOverheadBytes == crypto_box_SEALBYTES);

RoomKeyPair::RoomKeyPair() {
  base::EnsureSodium();
  crypto_box_keypair(public_.data(), secret_.data());
}

RoomKeyPair::~RoomKeyPair() {
  sodium_memzero(secret_.data(), secret_.size());
}

std::optional<std::string> RoomKeyPair::Open(std::string_view sealed, const Challenge& challenge) const {
  if (sealed.empty()) return std::string();
  // The limits work out to 65 to 128 bytes: 48 of seal overhead, 16 of challenge and 1 to 64 of
  // password. The lower one also keeps the subtraction below from wrapping.
  if (sealed.size() < kMinSealedPasswordBytes || sealed.size() > kMaxSealedPasswordBytes) return std::nullopt;
  std::vector<unsigned char> plain(sealed.size() - kSealOverheadBytes);
  if (crypto_box_seal_open(plain.data(), reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(),
                           public_.data(), secret_.data()) != 0)
    return std::nullopt;
  bool sameConnection = sodium_memcmp(plain.data(), challenge.data(), challenge.size()) == 0;
  std::string password(plain.begin() + kChallengeBytes, plain.end());
  sodium_memzero(plain.data(), plain.size());
  if (!sameConnection || !IsValidUtf8(password)) return std::nullopt;
  return password;
}

Challenge NewChallenge() {
  base::EnsureSodium();
  Challenge challenge;
  randombytes_buf(challenge.data(), challenge.size());
  return challenge;
}

std::optional<std::string> SealPassword(std::string_view password, const RoomKey& key,
                                        const Challenge& challenge) {
  if (password.empty()) return std::string();
  if (password.size() > kMaxPasswordBytes) return std::nullopt;
  base::EnsureSodium();
  std::vector<unsigned char> plain(challenge.begin(), challenge.end());
  plain.insert(plain.end(), password.begin(), password.end());
  std::string sealed(plain.size() + kSealOverheadBytes, '\0');
  crypto_box_seal(reinterpret_cast<unsigned char*>(sealed.data()), plain.data(), plain.size(), key.data());
  sodium_memzero(plain.data(), plain.size());
  return sealed;
}

}  // namespace rooms

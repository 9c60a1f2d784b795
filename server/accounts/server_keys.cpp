/*
 * Loads the server's two secret keys and computes device key digests with one of them. Whether a
 * key comes from the store or from a file, it arrives as hex and passes through FromHex, so
 * LoadServerKeys hands out exactly 32 raw bytes for each or the first error it meets.
 */
#include "server/accounts/server_keys.h"

#include <sodium.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "base/secret_text.h"
#include "server/store/store.h"

namespace server {
namespace {

constexpr const char* kSignInKeyName = "signin-token-key";
constexpr const char* kDigestKeyName = "device-key-digest-key";

std::optional<std::string> FromHex(const std::string& hex) {
  std::string raw(kServerKeyBytes, '\0');
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, sodium_hex2bin can report success after stopping at a foreign character;
  // the checks of length and end turn that into a failure.
  if (hex.size() != 2 * kServerKeyBytes ||
      sodium_hex2bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), hex.data(), hex.size(),
                     nullptr, &length, &end) != 0 ||
      length != kServerKeyBytes || end != hex.data() + hex.size())
    return std::nullopt;
  return raw;
}

base::Status Unusable(std::string message) {
  return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable", std::move(message));
}

base::StatusOr<std::string> KeptKey(Store& store, const char* name) {
  // A fresh random key is offered on every call, but the one the store returns is used: after the
  // first start that is the key already kept.
  auto kept = store.ServerSecret(name, base::RandomHex(kServerKeyBytes));
  if (!kept.ok()) return kept.status();
  auto raw = FromHex(kept.value());
  if (!raw) return Unusable(std::string("The database's server key \"") + name + "\" is damaged.");
  return *raw;
}

base::StatusOr<std::string> KeyFromFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) return Unusable("Cannot read the sign-in key file " + path + ".");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t first = text.find_first_not_of(" \t\r\n");
  size_t last = text.find_last_not_of(" \t\r\n");
  // A file of nothing but white space gives an empty string, which FromHex rejects by its size.
  std::string hex = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  sodium_memzero(text.data(), text.size());
  auto raw = FromHex(hex);
  // Wiped before the result is looked at, so a malformed key is overwritten too.
  sodium_memzero(hex.data(), hex.size());
  if (!raw) return Unusable("The sign-in key file " + path + " must hold 64 hex digits (32 random bytes).");
  return *raw;
}

}  // namespace

base::StatusOr<ServerKeys> LoadServerKeys(Store& store, const std::string& signInKeyFile) {
  base::EnsureSodium();
  ServerKeys keys;
  // The digest key comes from the store even when a key file is named; the file replaces the
  // signing key alone.
  auto digestKey = KeptKey(store, kDigestKeyName);
  if (!digestKey.ok()) return digestKey.status();
  keys.deviceDigestKey = digestKey.value();
  auto signInKey = signInKeyFile.empty() ? KeptKey(store, kSignInKeyName) : KeyFromFile(signInKeyFile);
  if (!signInKey.ok()) return signInKey.status();
  keys.signInKey = signInKey.value();
  return keys;
}

std::string DeviceKeyDigest(const ServerKeys& keys, const std::string& deviceKey) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(deviceKey.data()),
                     deviceKey.size(), reinterpret_cast<const unsigned char*>(keys.deviceDigestKey.data()),
                     keys.deviceDigestKey.size());
  // 32 digest bytes make 64 hex characters, plus one for the terminating zero that the returned
  // string leaves out.
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex, 2 * sizeof digest);
}

}  // namespace server

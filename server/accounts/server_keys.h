// The server's own secrets: the key that signs game-services identity tokens and the key under
// which device keys are digested. Both are made at random at the first start and kept in the
// database; the signing key may come from a file instead (--signin-key-file), so that several
// servers can trust each other's tokens. Neither is ever logged or sent.
#pragma once

#include <string>

#include "base/status.h"

namespace server {

class Store;

inline constexpr size_t kServerKeyBytes = 32;

struct ServerKeys {
  std::string signInKey;        // kServerKeyBytes raw bytes: HMAC-SHA256 of identity tokens
  std::string deviceDigestKey;  // kServerKeyBytes raw bytes: keyed BLAKE2b of device keys
};

// `signInKeyFile` empty: the signing key kept in the database. Otherwise the file holds 64 hex
// digits (surrounding white space is ignored); a missing or malformed file is an error that names
// the file and never its content.
base::StatusOr<ServerKeys> LoadServerKeys(Store& store, const std::string& signInKeyFile);

// Hex keyed BLAKE2b-256 of a device key: fast, since the key is a long random secret, and useless
// to whoever reads the database without the server's key.
std::string DeviceKeyDigest(const ServerKeys& keys, const std::string& deviceKey);

}  // namespace server

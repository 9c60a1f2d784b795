// Random identifiers and secrets as hex text, and the digest under which a secret is kept, through
// libsodium. The server stores the digests; the game derives its device key and default name.
#pragma once

#include <cstddef>
#include <string>

namespace base {

// Starts libsodium for this process; aborts when it cannot, as nothing secret can be made without it.
void EnsureSodium();

std::string RandomHex(size_t bytes);                  // 2 * bytes hex digits
std::string SecretDigest(const std::string& secret);  // hex BLAKE2b-256

}  // namespace base

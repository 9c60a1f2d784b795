/*
 * Makes random and digest bytes with libsodium and hands both out as lower-case hex through one
 * helper. RandomHex differs on each call, while SecretDigest uses no key or salt, so equal secrets
 * give equal digests.
 */
#include "base/secret_text.h"

#include <sodium.h>

#include <cstdlib>

namespace base {
namespace {
std::string ToHex(const unsigned char* data, size_t size) {
  // sodium_bin2hex also writes a terminating zero, hence the extra byte, dropped again below.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}
}  // namespace

void EnsureSodium() {
  if (sodium_init() < 0) std::abort();  // no safe random numbers: nothing here can work
}

std::string RandomHex(size_t bytes) {
  EnsureSodium();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return ToHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string SecretDigest(const std::string& secret) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(secret.data()),
                     secret.size(), nullptr, 0);
  return ToHex(digest, sizeof digest);
}

}  // namespace base

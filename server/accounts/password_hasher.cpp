#include "server/accounts/password_hasher.h"

#include <sodium.h>

#include <cstdlib>

namespace server {
namespace {
std::string ToHex(const unsigned char* data, size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}
void EnsureSodium() {
  if (sodium_init() < 0) std::abort();  // no safe random numbers: nothing here can work
}
}  // namespace

HashParams HashParams::ForTestsOnly() {
  return HashParams{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(HashParams params) : params_(params) {
  EnsureSodium();
  dummyHash_ = Hash("not a password anyone has").value_or("");
}

std::optional<std::string> PasswordHasher::Hash(const std::string& password) const {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), params_.opsLimit, params_.memLimitBytes,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  return std::string(out);
}

bool PasswordHasher::Verify(const std::string& encodedHash, const std::string& password) const {
  if (encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::VerifyDummy(const std::string& password) const {
  Verify(dummyHash_, password);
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

}  // namespace server

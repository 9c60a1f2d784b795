#include "server/accounts/password_hasher.h"

#include <sodium.h>

#include "protocol/secret_text.h"

namespace server {

HashParams HashParams::ForTestsOnly() {
  return HashParams{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(HashParams params) : params_(params) {
  protocol::EnsureSodium();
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

}  // namespace server

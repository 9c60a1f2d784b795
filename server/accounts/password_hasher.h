// Argon2id password hashes through libsodium. The defaults (19 MiB, 2 passes) are what the server
// runs with; ForTestsOnly() exists so that test suites stay fast and is never a default.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace server {

struct HashParams {
  unsigned long long opsLimit = 2;             // passes
  size_t memLimitBytes = 19u * 1024u * 1024u;  // 19 MiB

  // The cheapest settings libsodium takes; only for tests that are not about hashing itself.
  static HashParams ForTestsOnly();
};

class PasswordHasher {
 public:
  explicit PasswordHasher(HashParams params = {});

  // The encoded hash (algorithm, parameters, salt and digest), or nullopt when out of memory.
  std::optional<std::string> Hash(const std::string& password) const;
  bool Verify(const std::string& encodedHash, const std::string& password) const;
  // Costs as much as a real check, so that an unknown user name takes as long as a wrong password.
  void VerifyDummy(const std::string& password) const;

  const HashParams& params() const { return params_; }

 private:
  HashParams params_;
  std::string dummyHash_;
};

}  // namespace server

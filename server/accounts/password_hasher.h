// Argon2id password hashes in the standard encoded form ("$argon2id$v=19$m=19456,t=2,p=1$salt$hash",
// as libsodium writes and reads them too), computed by the Argon2 reference library in a memory
// area each thread keeps between hashes: mapping and unmapping 19 MiB for every hash would take the
// process's address-space lock so often that every other thread, the HTTP service's among them,
// waits on it. The defaults (19 MiB, 2 passes) are what the server runs with; ForTestsOnly() exists
// so that test suites stay fast and is never a default.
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

  // Gives back the calling thread's hash memory; the next hash on it maps the memory again. Hash
  // workers call it when they run out of work, so an idle server holds none.
  static void ReleaseThreadMemory();

 private:
  HashParams params_;
  std::string dummyHash_;
};

}  // namespace server

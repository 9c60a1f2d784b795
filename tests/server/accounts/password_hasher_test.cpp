// Password hashes keep the standard encoded form, so hashes stored by earlier servers (made with
// libsodium) still verify and ours verify in libsodium; stored records that are damaged or ask for
// absurd costs are refused without running them.
#include <sodium.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/accounts/password_hasher.h"

namespace server {
namespace {

std::string SodiumHash(const std::string& password, const HashParams& params) {
  char out[crypto_pwhash_STRBYTES];
  EXPECT_EQ(crypto_pwhash_str_alg(out, password.data(), password.size(), params.opsLimit,
                                  params.memLimitBytes, crypto_pwhash_ALG_ARGON2ID13),
            0);
  return out;
}

TEST(PasswordHasherTest, HashesReadTheSameInLibsodiumBothWays) {
  for (const HashParams& params : {HashParams{}, HashParams::ForTestsOnly()}) {
    SCOPED_TRACE(params.memLimitBytes);
    PasswordHasher hasher(params);
    std::string ours = hasher.Hash("secret-1").value();
    EXPECT_EQ(crypto_pwhash_str_verify(ours.c_str(), "secret-1", 8), 0) << ours;
    EXPECT_NE(crypto_pwhash_str_verify(ours.c_str(), "secret-2", 8), 0);
    std::string stored = SodiumHash("secret-1", params);
    EXPECT_TRUE(hasher.Verify(stored, "secret-1")) << stored;
    EXPECT_FALSE(hasher.Verify(stored, "secret-2"));
    EXPECT_NE(hasher.Hash("secret-1").value(), ours) << "a fresh salt every time";
  }
}

TEST(PasswordHasherTest, DamagedOrCostlyStoredHashesAreRefusedUnrun) {
  PasswordHasher hasher(HashParams::ForTestsOnly());
  const std::string good = hasher.Hash("secret-1").value();
  const std::string tail = good.substr(good.find("$", good.find("p=")));  // "$salt$digest"
  const std::vector<std::string> bad = {
      "",
      "not a hash",
      "$argon2i$v=19$m=8,t=1,p=1" + tail,
      "$argon2id$v=16$m=8,t=1,p=1" + tail,
      "$argon2id$v=19$m=4294967295,t=1,p=1" + tail,  // 4 TiB
      "$argon2id$v=19$m=8,t=100000,p=1" + tail,
      "$argon2id$v=19$m=8,t=0,p=1" + tail,
      "$argon2id$v=19$m=8,t=1,p=0" + tail,
      "$argon2id$v=19$m=8,t=1,p=2" + tail,  // fewer than 8 KiB per lane
      "$argon2id$v=19$m=8,t=1" + tail,
      "$argon2id$v=19$m=8,t=1,p=1$$",
      "$argon2id$v=19$m=8,t=1,p=1$c2FsdA$" + tail.substr(tail.rfind('$') + 1),  // a 4-byte salt
      "$argon2id$v=19$m=8,t=1,p=1" + tail + "!",
      good.substr(0, good.size() - 4),
  };
  for (const std::string& stored : bad) EXPECT_FALSE(hasher.Verify(stored, "secret-1")) << stored;
  EXPECT_TRUE(hasher.Verify(good, "secret-1"));
}

TEST(PasswordHasherTest, AThreadThatGaveBackItsMemoryHashesAgain) {
  PasswordHasher hasher(HashParams::ForTestsOnly());
  std::string first = hasher.Hash("secret-1").value();
  PasswordHasher::ReleaseThreadMemory();
  PasswordHasher::ReleaseThreadMemory();  // twice is harmless
  EXPECT_TRUE(hasher.Verify(first, "secret-1"));
  PasswordHasher bigger;  // needs more memory than the thread held: mapped anew
  EXPECT_TRUE(bigger.Verify(bigger.Hash("secret-1").value(), "secret-1"));
  EXPECT_TRUE(hasher.Verify(first, "secret-1"));
}

}  // namespace
}  // namespace server

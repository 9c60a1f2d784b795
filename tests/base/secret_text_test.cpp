// Secret texts: the server finds sessions and devices by these digests, so they may never change,
// and random texts are hex of the asked length, new every time.
#include "base/secret_text.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(SecretText, DigestIsHexBlake2b256) {
  struct Case {
    std::string secret;
    std::string digest;
  };
  const Case cases[] = {
      {"", "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"},
      {"abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
      {"device-key-1", "117923a078e76edc7bd3919813167c8ce1071a1955889b1d7f103d443ff862a7"},
  };
  for (const Case& c : cases) EXPECT_EQ(SecretDigest(c.secret), c.digest) << '"' << c.secret << '"';
}

TEST(SecretText, RandomHexHasTwoLowercaseDigitsPerByteAndRepeatsNever) {
  for (size_t bytes : {size_t(0), size_t(1), size_t(8), size_t(32)}) {
    std::string a = RandomHex(bytes);
    EXPECT_EQ(a.size(), 2 * bytes);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    if (bytes >= 8) {
      EXPECT_NE(a, RandomHex(bytes));
    }
  }
}

}  // namespace
}  // namespace base

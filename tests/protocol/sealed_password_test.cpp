// Room passwords sealed to the room service's key for one connection: they open only there.
#include "protocol/sealed_password.h"

#include <string>

#include <gtest/gtest.h>

namespace rooms {
namespace {

TEST(SealedPasswordTest, OpensForItsKeyAndConnectionOnly) {
  RoomKeyPair server;
  RoomKeyPair otherServer;
  Challenge connection = NewChallenge();
  Challenge otherConnection = NewChallenge();
  const std::string password = "s3cret-pw\xC3\xA9";
  std::string sealed = SealPassword(password, server.publicKey(), connection).value();
  // The challenge is part of what is sealed, which is why its size counts towards the box. The
  // password here is 11 bytes long: nine ASCII characters and one of two bytes.
  EXPECT_EQ(sealed.size(), kSealOverheadBytes + kChallengeBytes + password.size());
  EXPECT_EQ(sealed.find("s3cret"), std::string::npos) << "no trace of the password in the box";
  EXPECT_NE(SealPassword(password, server.publicKey(), connection), sealed) << "a fresh box every time";
  EXPECT_EQ(server.Open(sealed, connection), password);

  std::string altered = sealed;
  // Flips a single bit in the overhead part, not in the password's own bytes; the box must then be
  // refused as a whole.
  altered[kSealOverheadBytes / 2] ^= 1;
  // The key is held by reference, so the pairs declared above must outlive the table.
  struct Case {
    const char* name;
    const RoomKeyPair& key;
    std::string box;
    Challenge challenge;
  };
  const Case refused[] = {
      {"sealed for another server's key", otherServer, sealed, connection},
      {"copied to another connection", server, sealed, otherConnection},
      {"one byte changed", server, altered, connection},
      {"cut short", server, sealed.substr(0, sealed.size() - 1), connection},
      {"too short to hold a password", server, std::string(kMinSealedPasswordBytes - 1, 'x'), connection},
      {"the password itself", server, password, connection},
      {"non-UTF-8 inside", server,
       SealPassword(std::string("\xC0\xAF-bad"), server.publicKey(), connection).value(), connection},
  };
  // Every failure gives the same nullopt, so a caller learns that the box did not open but not
  // why.
  for (const Case& c : refused) EXPECT_EQ(c.key.Open(c.box, c.challenge), std::nullopt) << c.name;
}

TEST(SealedPasswordTest, EmptyMeansNoPasswordAndLongOnesAreNotSealed) {
  RoomKeyPair server;
  Challenge connection = NewChallenge();
  // An empty password gives a present but empty string, which is distinct from the nullopt that
  // reports a password too long to seal. Callers have to test for the optional's value, not for an
  // empty text.
  EXPECT_EQ(SealPassword("", server.publicKey(), connection), std::string());
  EXPECT_EQ(server.Open("", connection), std::string());
  EXPECT_TRUE(SealPassword(std::string(kMaxPasswordBytes, 'p'), server.publicKey(), connection));
  EXPECT_EQ(SealPassword(std::string(kMaxPasswordBytes + 1, 'p'), server.publicKey(), connection),
            std::nullopt);
}

}  // namespace
}  // namespace rooms

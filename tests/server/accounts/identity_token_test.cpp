/*
 * Issues signed tokens and verifies them again, with the key and the current time passed in, so
 * that no clock or server is needed. A token is readable text in parts separated by dots: a kind
 * such as gs2, the player ID, the expiry and the display name among them, and last a MAC over the
 * content. The refusal test takes one good token and spoils it in one way per case, so a failure
 * names the rule that broke.
 */
#include "server/accounts/identity_token.h"

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace server {
namespace {

const std::string kKey(32, 'k');
const std::string kOtherKey(32, 'o');
constexpr int64_t kNow = 1'800'000'000;
const IdentityClaims kClaims{std::string(32, 'a'), "Gamer.One", kNow + 600};

// The result differs from the token at that place whatever stood there: a 0 becomes 1 and anything
// else becomes 0. The token is taken by value, so the caller's copy stays good.
std::string Flip(std::string token, size_t at) {
  token[at] = token[at] == '0' ? '1' : '0';
  return token;
}

TEST(IdentityTokenTest, AValidTokenGivesBackItsClaims) {
  std::string token = IssueIdentityToken(kKey, kClaims);
  auto claims = VerifyIdentityToken(kKey, token, kNow);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->playerId, kClaims.playerId);
  EXPECT_EQ(claims->displayName, "Gamer.One") << "a name with a dot in it";
  EXPECT_EQ(claims->expiresAt, kClaims.expiresAt);
}

TEST(IdentityTokenTest, TwoTokensOfTheSameClaimsDifferAndOneKindNeverPassesForAnother) {
  std::string first = IssueIdentityToken(kKey, kClaims);
  EXPECT_NE(first, IssueIdentityToken(kKey, kClaims)) << "so that each can be spent once";
  const IdentityClaims account{std::string(16, 'c'), "Gamer.One", kNow + 600};
  std::string ticket = IssueSignedToken(kKey, kSessionTicketKind, account);
  auto claims = VerifySignedToken(kKey, kSessionTicketKind, ticket, kNow);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->playerId, account.playerId);
  EXPECT_FALSE(VerifyIdentityToken(kKey, ticket, kNow)) << "a ticket is not an identity token";
  EXPECT_FALSE(VerifySignedToken(kKey, kSessionTicketKind, first, kNow)) << "nor the other way round";
}

TEST(IdentityTokenTest, AnythingButAnUnexpiredTokenOfThisKeyIsRefused) {
  const std::string token = IssueIdentityToken(kKey, kClaims);
  // The display name has a dot of its own, so the MAC is found from the last dot, not by counting
  // dots from the front.
  const size_t macStart = token.rfind('.') + 1;
  std::string renamed = token;
  renamed.replace(renamed.find("Gamer.One"), 9, "Gamer.Two");
  std::string longer = token;
  // The expiry goes from 1800000600 to 1800087000, ten digits both times, so only its value
  // changes and not the token's shape.
  longer.replace(longer.find(std::to_string(kClaims.expiresAt)), 10,
                 std::to_string(kClaims.expiresAt + 86400));
  std::string otherPlayer = token;
  // The player ID starts at index 4, right after "gs2.".
  otherPlayer[4] = 'b';
  std::string upperMac = token;
  for (size_t i = macStart; i < upperMac.size(); ++i)
    upperMac[i] = static_cast<char>(std::toupper(upperMac[i]));
  struct Case {
    const char* name;
    std::string token;
    std::string key;
    int64_t now;
  };
  const std::vector<Case> cases = {
      {"expired at the second it names", token, kKey, kClaims.expiresAt},
      {"long expired", token, kKey, kClaims.expiresAt + 3600},
      {"signed with another key", token, kOtherKey, kNow},
      {"another display name", renamed, kKey, kNow},
      {"a later expiry", longer, kKey, kNow},
      {"another player", otherPlayer, kKey, kNow},
      {"one MAC digit changed", Flip(token, macStart + 5), kKey, kNow},
      {"MAC in upper case", upperMac == token ? Flip(token, macStart) : upperMac, kKey, kNow},
      {"MAC cut short", token.substr(0, token.size() - 2), kKey, kNow},
      {"no MAC", token.substr(0, macStart - 1), kKey, kNow},
      {"another version", "gs1" + token.substr(3), kKey, kNow},
      {"a session ticket's kind", "st1" + token.substr(3), kKey, kNow},
      {"a display name and player ID alone", kClaims.displayName + ":" + kClaims.playerId, kKey, kNow},
      {"the player ID alone", kClaims.playerId, kKey, kNow},
      {"empty", "", kKey, kNow},
      {"very long", token + std::string(300, 'a'), kKey, kNow},
  };
  for (const Case& c : cases) EXPECT_FALSE(VerifyIdentityToken(c.key, c.token, c.now)) << c.name;
  EXPECT_TRUE(VerifyIdentityToken(kKey, token, kClaims.expiresAt - 1)) << "the last second still counts";
}

}  // namespace
}  // namespace server

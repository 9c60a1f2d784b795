// The server's signed tokens: short texts that name a player and expire, carrying an HMAC-SHA256
// under the server's sign-in key, so that knowing a player's name and ID is not enough to make one
// and any process holding the key can check one without asking the database.
//
//   <kind>.<playerId>.<expiresAt>.<nonce>.<name>.<mac>
//
// kind says what the token is for and is signed with the rest, so one kind never passes for
// another: "gs2" the game-services identity token (a game-services player ID of 32 hex digits, its
// display name), "st1" an account's session ticket (the account's ID of 16 hex digits, its user
// name). playerId is lower-case hex, expiresAt Unix seconds in decimal, nonce 16 hex digits that
// make every token a new one, name follows the name rules (it may hold dots, so it comes last
// before the MAC), mac is 64 lower-case hex digits of HMAC-SHA256 over everything before the last dot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr int64_t kIdentityTokenSeconds = 600;  // the game signs in again before each login

inline constexpr std::string_view kIdentityTokenKind = "gs2";
inline constexpr std::string_view kSessionTicketKind = "st1";

struct IdentityClaims {
  std::string playerId;
  std::string displayName;  // the display name of an identity token, the user name of a ticket
  int64_t expiresAt = 0;    // Unix seconds
};

// `key` is the server's sign-in key (32 raw bytes).
std::string IssueSignedToken(const std::string& key, std::string_view kind, const IdentityClaims& claims);
// The claims of a token of `kind` that this key signed and that has not expired at `now`; nullopt
// for anything else (malformed, altered, of another kind, signed with another key, expired).
std::optional<IdentityClaims> VerifySignedToken(const std::string& key, std::string_view kind,
                                                std::string_view token, int64_t now);

inline std::string IssueIdentityToken(const std::string& key, const IdentityClaims& claims) {
  return IssueSignedToken(key, kIdentityTokenKind, claims);
}
inline std::optional<IdentityClaims> VerifyIdentityToken(const std::string& key, std::string_view token,
                                                         int64_t now) {
  return VerifySignedToken(key, kIdentityTokenKind, token, now);
}

}  // namespace server

// The game-services identity token: what the sign-in answers with and the account service trusts
// only after checking it. It names the player and expires, and carries an HMAC-SHA256 under the
// server's sign-in key, so knowing a player's name and ID is not enough to make one.
//
//   gs1.<playerId>.<expiresAt>.<displayName>.<mac>
//
// playerId is 32 lower-case hex digits, expiresAt Unix seconds in decimal, displayName follows the
// display-name rules (it may hold dots, so it comes last before the MAC), mac is 64 hex digits of
// HMAC-SHA256 over everything before the last dot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr int64_t kIdentityTokenSeconds = 600;  // the game signs in again before each login

struct IdentityClaims {
  std::string playerId;
  std::string displayName;
  int64_t expiresAt = 0;  // Unix seconds
};

// `key` is the server's sign-in key (32 raw bytes).
std::string IssueIdentityToken(const std::string& key, const IdentityClaims& claims);
// The claims of a token that this key signed and that has not expired at `now`; nullopt for
// anything else (malformed, altered, signed with another key, expired).
std::optional<IdentityClaims> VerifyIdentityToken(const std::string& key, std::string_view token,
                                                  int64_t now);

}  // namespace server

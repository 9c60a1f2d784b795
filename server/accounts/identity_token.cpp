#include "server/accounts/identity_token.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>

#include "base/secret_text.h"
#include "server/accounts/account_validation.h"

namespace server {
namespace {

constexpr std::string_view kPrefix = "gs1.";
constexpr size_t kPlayerIdDigits = 32;
constexpr size_t kMacDigits = 2 * crypto_auth_hmacsha256_BYTES;

bool IsLowerHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void Mac(const std::string& key, std::string_view signedPart,
         unsigned char (&out)[crypto_auth_hmacsha256_BYTES]) {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signedPart.data()),
                                signedPart.size());
  crypto_auth_hmacsha256_final(&state, out);
}

}  // namespace

std::string IssueIdentityToken(const std::string& key, const IdentityClaims& claims) {
  base::EnsureSodium();
  std::string token = std::string(kPrefix) + claims.playerId + "." + std::to_string(claims.expiresAt) + "." +
                      claims.displayName;
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  Mac(key, token, mac);
  char hex[kMacDigits + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return token + "." + std::string(hex, kMacDigits);
}

std::optional<IdentityClaims> VerifyIdentityToken(const std::string& key, std::string_view token,
                                                  int64_t now) {
  base::EnsureSodium();
  if (token.size() > 256 || token.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  size_t lastDot = token.rfind('.');
  if (lastDot == std::string_view::npos || token.size() - lastDot - 1 != kMacDigits) return std::nullopt;
  std::string_view signedPart = token.substr(0, lastDot);
  std::string_view macHex = token.substr(lastDot + 1);
  unsigned char given[crypto_auth_hmacsha256_BYTES];
  size_t length = 0;
  if (!IsLowerHex(macHex) ||
      sodium_hex2bin(given, sizeof given, macHex.data(), macHex.size(), nullptr, &length, nullptr) != 0 ||
      length != sizeof given)
    return std::nullopt;
  unsigned char expected[crypto_auth_hmacsha256_BYTES];
  Mac(key, signedPart, expected);
  if (sodium_memcmp(given, expected, sizeof given) != 0) return std::nullopt;

  // Signed by us, so well formed; the checks below still refuse anything odd.
  std::string_view rest = signedPart.substr(kPrefix.size());
  size_t idEnd = rest.find('.');
  if (idEnd != kPlayerIdDigits || !IsLowerHex(rest.substr(0, idEnd))) return std::nullopt;
  rest.remove_prefix(idEnd + 1);
  size_t expiryEnd = rest.find('.');
  if (expiryEnd == std::string_view::npos) return std::nullopt;
  IdentityClaims claims;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + expiryEnd, claims.expiresAt);
  if (ec != std::errc() || end != rest.data() + expiryEnd) return std::nullopt;
  claims.playerId = std::string(signedPart.substr(kPrefix.size(), kPlayerIdDigits));
  claims.displayName = std::string(rest.substr(expiryEnd + 1));
  if (!ValidateDisplayName(claims.displayName).ok()) return std::nullopt;
  if (claims.expiresAt <= now) return std::nullopt;
  return claims;
}

}  // namespace server

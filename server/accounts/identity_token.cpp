#include "server/accounts/identity_token.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>

#include "base/secret_text.h"
#include "server/accounts/account_validation.h"

namespace server {
namespace {

constexpr size_t kMaxTokenBytes = 256;
constexpr size_t kNonceDigits = 16;
constexpr size_t kMacDigits = 2 * crypto_auth_hmacsha256_BYTES;

// Empty text passes, so both callers check the length first.
bool IsLowerHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

size_t PlayerIdDigits(std::string_view kind) {
  return kind == kIdentityTokenKind ? 32 : 16;
}

// The init call takes the key's length, unlike libsodium's one-shot function, which assumes 32
// bytes.
void Mac(const std::string& key, std::string_view signedPart,
         unsigned char (&out)[crypto_auth_hmacsha256_BYTES]) {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signedPart.data()),
                                signedPart.size());
  crypto_auth_hmacsha256_final(&state, out);
}

// The next dot-separated field of `rest`, which loses it and its dot; nullopt when there is no dot.
std::optional<std::string_view> TakeField(std::string_view& rest) {
  size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view field = rest.substr(0, dot);
  rest.remove_prefix(dot + 1);
  return field;
}

}  // namespace

std::string IssueSignedToken(const std::string& key, std::string_view kind, const IdentityClaims& claims) {
  base::EnsureSodium();
  std::string token = std::string(kind) + "." + claims.playerId + "." + std::to_string(claims.expiresAt) +
                      "." + base::RandomHex(kNonceDigits / 2) + "." + claims.displayName;
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  Mac(key, token, mac);
  char hex[kMacDigits + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return token + "." + std::string(hex, kMacDigits);
}

std::optional<IdentityClaims> VerifySignedToken(const std::string& key, std::string_view kind,
                                                std::string_view token, int64_t now) {
  base::EnsureSodium();
  if (token.size() > kMaxTokenBytes || token.size() <= kind.size() || token.substr(0, kind.size()) != kind ||
      token[kind.size()] != '.')
    return std::nullopt;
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
  std::string_view rest = signedPart.substr(kind.size() + 1);
  auto playerId = TakeField(rest);
  auto expiry = TakeField(rest);
  auto nonce = TakeField(rest);
  if (!playerId || playerId->size() != PlayerIdDigits(kind) || !IsLowerHex(*playerId) || !expiry || !nonce ||
      nonce->size() != kNonceDigits || !IsLowerHex(*nonce))
    return std::nullopt;
  IdentityClaims claims;
  auto [end, ec] = std::from_chars(expiry->data(), expiry->data() + expiry->size(), claims.expiresAt);
  if (ec != std::errc() || end != expiry->data() + expiry->size()) return std::nullopt;
  claims.playerId = std::string(*playerId);
  claims.displayName = std::string(rest);
  if (!ValidateDisplayName(claims.displayName).ok()) return std::nullopt;
  if (claims.expiresAt <= now) return std::nullopt;
  return claims;
}

}  // namespace server

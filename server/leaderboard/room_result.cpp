/*
 * Turns a room game's result into signed text and back. Issuing dumps the fields as JSON,
 * hex-encodes them and appends a MAC over the prefix and hex; verifying recomputes that MAC with
 * the same key before decoding anything, then reads the fields and checks the expiry. No state is
 * kept, so whether a result was already posted is not checked here.
 */
#include "server/leaderboard/room_result.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "base/secret_text.h"

namespace server {
namespace {

constexpr std::string_view kPrefix = "rr1.";
constexpr size_t kMacDigits = 2 * crypto_auth_hmacsha256_BYTES;
// Checked before any hashing. Hex doubles the JSON, so after 4 characters of prefix, a dot and 64
// MAC digits, a body of at most 989 bytes fits.
constexpr size_t kMaxResultBytes = 2048;

std::string Hex(const unsigned char* bytes, size_t size) {
  // sodium_bin2hex also writes a terminating NUL, hence the extra character that pop_back removes.
  std::string hex(2 * size + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

std::string Mac(const std::string& key, std::string_view signedPart) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  // The init/update/final form takes a key of any length; the one-call form wants exactly 32
  // bytes.
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signedPart.data()),
                                signedPart.size());
  crypto_auth_hmacsha256_final(&state, mac);
  return Hex(mac, sizeof mac);
}

}  // namespace

std::string IssueRoomResult(const std::string& key, const RoomResult& result) {
  base::EnsureSodium();
  nlohmann::json players = nlohmann::json::array();
  for (const RoomResultPlayer& p : result.players) players.push_back({{"id", p.accountId}, {"name", p.name}});
  std::string body =
      nlohmann::json{{"game", result.gameId},        {"room", result.room},     {"players", players},
                     {"score", result.score},        {"stages", result.stages}, {"seconds", result.seconds},
                     {"expiresAt", result.expiresAt}}
          .dump();
  std::string text =
      std::string(kPrefix) + Hex(reinterpret_cast<const unsigned char*>(body.data()), body.size());
  return text + "." + Mac(key, text);
}

std::optional<RoomResult> VerifyRoomResult(const std::string& key, std::string_view text, int64_t now) {
  base::EnsureSodium();
  // An empty key is refused because anyone could compute a MAC with it.
  if (key.empty() || text.size() > kMaxResultBytes || text.substr(0, kPrefix.size()) != kPrefix)
    return std::nullopt;
  size_t lastDot = text.rfind('.');
  // With no second dot, rfind finds the prefix's own at index 3, below 4, and the text is refused.
  // The exact digit count also keeps the comparison below inside the text.
  if (lastDot < kPrefix.size() || text.size() - lastDot - 1 != kMacDigits) return std::nullopt;
  std::string_view signedPart = text.substr(0, lastDot);
  std::string expected = Mac(key, signedPart);
  // Compares in constant time, so timing does not show how many digits matched.
  if (sodium_memcmp(expected.data(), text.data() + lastDot + 1, kMacDigits) != 0) return std::nullopt;

  // Signed by us, so well formed; a result that still does not read is refused all the same.
  std::string_view hex = signedPart.substr(kPrefix.size());
  std::string body(hex.size() / 2, '\0');
  size_t length = 0;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(body.data()), body.size(), hex.data(), hex.size(),
                     nullptr, &length, nullptr) != 0 ||
      length != body.size())
    return std::nullopt;
  nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  try {
    RoomResult result;
    result.gameId = json.at("game").get<std::string>();
    result.room = json.at("room").get<std::string>();
    for (const auto& p : json.at("players"))
      result.players.push_back({p.at("id").get<std::string>(), p.at("name").get<std::string>()});
    result.score = json.at("score").get<int64_t>();
    result.stages = json.at("stages").get<int>();
    result.seconds = json.at("seconds").get<double>();
    result.expiresAt = json.at("expiresAt").get<int64_t>();
    // The expiry second itself is already too late: expiresAt 100 fails at now 100 and passes at
    // 99.
    if (result.expiresAt <= now) return std::nullopt;
    return result;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace server

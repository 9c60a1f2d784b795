/*
 * Reads a Redis address by cutting it up in a fixed order: scheme, credentials, database, then
 * host and port. Parts left out keep the defaults of RedisUrl. The error texts are fixed and quote
 * nothing from the input, which keeps a password out of them.
 */
#include "server/redis/redis_url.h"

#include <charconv>
#include <cstdlib>

namespace server {
namespace {

// Writes out only on success, so a default already there survives a failure. The whole text must
// be a number: "63x" and an overflowing value both fail.
bool ParseInt(std::string_view text, int& out, int lo, int hi) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

std::string RedisUrl::Display() const {
  std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return "redis://" + shownHost + ":" + std::to_string(port) + "/" + std::to_string(database);
}

std::optional<RedisUrl> ParseRedisUrl(const std::string& text, std::string& error) {
  constexpr std::string_view kScheme = "redis://";
  std::string_view rest = text;
  if (rest.substr(0, kScheme.size()) != kScheme) {
    error = "a Redis address starts with redis://";
    return std::nullopt;
  }
  rest.remove_prefix(kScheme.size());
  RedisUrl url;
  // Splitting at the last @ and then at the first colon lets a password contain both:
  // "u:p@s:s@host" gives user "u", password "p@s:s" and host "host". Cutting the credentials off
  // before looking for the slash lets it contain a slash too. Without a colon the whole part is
  // the password.
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) {
    std::string_view credentials = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    size_t colon = credentials.find(':');
    if (colon == std::string_view::npos) {
      url.password = std::string(credentials);
    } else {
      url.username = std::string(credentials.substr(0, colon));
      url.password = std::string(credentials.substr(colon + 1));
    }
  }
  std::string_view hostPort = rest;
  if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
    hostPort = rest.substr(0, slash);
    std::string_view db = rest.substr(slash + 1);
    // A slash with nothing after it keeps database 0.
    if (!db.empty() && !ParseInt(db, url.database, 0, 1000000)) {
      error = "the Redis database after the host must be a number";
      return std::nullopt;
    }
  }
  std::string_view portText;
  // An IPv6 host has colons of its own, so the port is looked for only after the bracket:
  // "[::1]:6380" gives host "::1" and port 6380.
  if (!hostPort.empty() && hostPort.front() == '[') {
    size_t close = hostPort.find(']');
    if (close == std::string_view::npos) {
      error = "an IPv6 Redis host needs its closing ]";
      return std::nullopt;
    }
    url.host = std::string(hostPort.substr(1, close - 1));
    std::string_view after = hostPort.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "only :port may follow the Redis host";
        return std::nullopt;
      }
      portText = after.substr(1);
    }
  } else if (size_t colon = hostPort.find(':'); colon != std::string_view::npos) {
    url.host = std::string(hostPort.substr(0, colon));
    portText = hostPort.substr(colon + 1);
  } else {
    url.host = std::string(hostPort);
  }
  if (url.host.empty()) {
    error = "the Redis address names no host";
    return std::nullopt;
  }
  // "host:" has an empty port text and keeps 6379.
  if (!portText.empty() && !ParseInt(portText, url.port, 1, 65535)) {
    error = "the Redis port must be a number from 1 to 65535";
    return std::nullopt;
  }
  return url;
}

std::optional<RedisUrl> ParseRedisUrlWithEnvironment(const std::string& text, std::string& error) {
  auto url = ParseRedisUrl(text, error);
  // A password in the address wins over the environment.
  if (url && url->password.empty()) {
    if (const char* password = std::getenv("SORTSMASH_REDIS_PASSWORD")) url->password = password;
  }
  return url;
}

}  // namespace server

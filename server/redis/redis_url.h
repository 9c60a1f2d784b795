// Where a Redis server is and how to log in to it, read from redis://[[user]:password@]host[:port][/db].
#pragma once

#include <optional>
#include <string>

namespace server {

struct RedisUrl {
  std::string host;
  int port = 6379;
  std::string username;  // empty: the default user
  std::string password;  // empty: no AUTH
  int database = 0;

  // The address without credentials, for log lines: redis://host:port/db.
  std::string Display() const;
};

// Nullopt, with the reason in error (never the password), when the text is not such a URL.
std::optional<RedisUrl> ParseRedisUrl(const std::string& text, std::string& error);

// The URL, with the password from SORTSMASH_REDIS_PASSWORD when it names none: a password on the
// command line is visible to every user of the machine (ps), one in the environment is not.
std::optional<RedisUrl> ParseRedisUrlWithEnvironment(const std::string& text, std::string& error);

}  // namespace server

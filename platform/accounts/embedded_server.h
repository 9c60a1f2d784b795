// The game's own server: when no server is configured, the game serves accounts, sign-in and the
// leaderboards itself, in its process, on loopback, with the database in the player's data directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace server {
class HttpServer;
}

namespace platform {

struct AccountServerEndpoint {
  std::string baseUrl;                           // where the clients connect
  std::shared_ptr<server::HttpServer> embedded;  // set when the game serves itself; keep it alive
  std::string error;                             // empty on success
};

inline constexpr const char* kEmbeddedDatabaseName = "accounts.db";

// `configuredUrl` empty: start the embedded server on 127.0.0.1 on a free port, database
// `dataDirectory`/accounts.db. Otherwise use the configured server as it is.
AccountServerEndpoint ResolveAccountServer(const std::string& configuredUrl,
                                           const std::filesystem::path& dataDirectory,
                                           const std::string& titleId);

}  // namespace platform

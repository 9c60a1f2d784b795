// The game's own server: when no server is configured, the game serves accounts, sign-in and the
// leaderboards itself, in its process, on loopback, with the database in the player's data directory.
// The platform only asks for it: the app, which sees the server, starts it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct AccountServerEndpoint {
  std::string baseUrl;             // where the clients connect
  std::shared_ptr<void> embedded;  // set when the game serves itself; keep it alive
  std::string error;               // empty on success
};

inline constexpr const char* kEmbeddedDatabaseName = "accounts.db";

// Starts the game's own server on 127.0.0.1 on a free port, database `dataDirectory`/accounts.db.
using EmbeddedServerStart = std::function<AccountServerEndpoint(const std::filesystem::path& dataDirectory,
                                                                const std::string& titleId)>;

// `configuredUrl` empty: the server `startEmbedded` starts (an error when there is none to start).
// Otherwise the configured server as it is.
AccountServerEndpoint ResolveAccountServer(const std::string& configuredUrl,
                                           const std::filesystem::path& dataDirectory,
                                           const std::string& titleId,
                                           const EmbeddedServerStart& startEmbedded);

}  // namespace platform

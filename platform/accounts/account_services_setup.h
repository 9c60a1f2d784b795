// Start-up of the account service, the game services and the secure store for the game: a
// configured server is used as it is; with none, the game serves itself on loopback with the
// database in the player's data directory, so sign-in, login and the leaderboard work with no set-up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/accounts/embedded_server.h"

namespace platform {

struct AccountServicesOptions {
  std::string serverUrl;  // "" for the embedded server
  std::filesystem::path dataDirectory;
  std::string titleId;
  std::string profile = "default";
  int timeoutMs = 5000;
  std::string caFile;                 // certificates trusted for an https:// server; empty: the system's
  EmbeddedServerStart startEmbedded;  // the game's own server, for an empty `serverUrl`
};

// Installs the clients (GetAccountService, GetGameServices, GetSecureStore). Keep the result for
// as long as the game runs: it owns the embedded server. `error` is set when nothing could start.
AccountServerEndpoint SetUpAccountServices(const AccountServicesOptions& options);

}  // namespace platform

// The game's own account server, started in the game's process when none is configured: the one
// place where the game's executable builds on the server's library.
#pragma once

#include <filesystem>
#include <string>

#include "platform/accounts/embedded_server.h"

namespace app {

// The server on 127.0.0.1 on a free port, database `dataDirectory`/accounts.db; its log lines join
// the game's. Fits platform::EmbeddedServerStart.
platform::AccountServerEndpoint StartEmbeddedAccountServer(const std::filesystem::path& dataDirectory,
                                                           const std::string& titleId);

}  // namespace app

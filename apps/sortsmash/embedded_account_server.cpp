/*
 * Runs an HTTP account server inside the game's process and returns an endpoint describing it. On
 * success the endpoint carries the base URL and the server object; when the start fails it carries
 * only an error text, which is also logged.
 */
#include "apps/sortsmash/embedded_account_server.h"

#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/log.h"
#include "server/http/http_server.h"
#include "server/log/server_log.h"

namespace app {

platform::AccountServerEndpoint StartEmbeddedAccountServer(const std::filesystem::path& dataDirectory,
                                                           const std::string& titleId) {
  platform::AccountServerEndpoint out;
  std::error_code ec;
  std::filesystem::create_directories(dataDirectory, ec);
  server::HttpServerOptions options;
  options.host = "127.0.0.1";  // only this machine's game talks to it
  options.port = 0;
  options.dbPath = (dataDirectory / platform::kEmbeddedDatabaseName).string();
  options.titleId = titleId;
  options.hashThreads = 2;
  options.httpThreads = 4;
  // The server's own lines join the game's log (the log file; errors also on the terminal).
  server::SetLogSink([](base::LogLevel level, std::string_view text) {
    engine::Log::Write(level, "Account server: " + std::string(text));
  });
  auto server = std::make_shared<server::HttpServer>(options);
  if (base::Status s = server->Start(); !s.ok()) {
    out.error = "The game's own account server could not start: " + s.message;
    engine::Log::Error(out.error);
    return out;
  }
  // Port 0 above leaves the choice of port to the system, so the address is read only after Start
  // has succeeded, and before the pointer is moved away.
  out.baseUrl = server->baseUrl();
  out.embedded = std::move(server);
  engine::Log::Info("Serving accounts and leaderboards in-process at " + out.baseUrl);
  return out;
}

}  // namespace app

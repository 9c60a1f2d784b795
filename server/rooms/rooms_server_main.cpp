/*
 * Checks the ticket settings, starts a RoomServer, logs where it listens and hands it to the
 * caller.
 */
#include "server/rooms/rooms_server_main.h"

#include "server/log/server_log.h"

namespace rooms {

std::unique_ptr<RoomServer> StartRooms(const RoomServerOptions& options, std::string& error) {
  if (options.service.allowUnticketed)
    server::LogEvent(base::LogLevel::Warning, "rooms_unticketed",
                     {{"detail",
                       "rooms-allow-unticketed is on: anyone can join a room under any player's name. "
                       "Closed test set-ups only."}});
  // Checked before the server is built, so nothing has to be undone.
  if (options.service.ticketKey.empty() && !options.service.allowUnticketed) {
    error = "the room service has no session-ticket key, so it would refuse every player";
    return nullptr;
  }
  auto server = std::make_unique<RoomServer>(options);
  // Start supplies the reason; returning destroys the server.
  if (!server->Start(&error)) return nullptr;
  std::string ports;
  // Read back after Start because a configured port 0 is replaced by a free one.
  for (uint16_t p : server->ports()) {
    if (!ports.empty()) ports += ',';
    ports += std::to_string(p);
  }
  server::LogEvent(base::LogLevel::Info, "rooms_listening",
                   {{"address", options.bindAddress}, {"ports", ports}, {"threads", server->threadCount()}});
  return server;
}

}  // namespace rooms

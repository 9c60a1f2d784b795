#include "server/rooms/rooms_server_main.h"

#include <cstdio>

namespace rooms {

std::unique_ptr<RoomServer> StartRooms(const RoomServerOptions& options, std::string& error) {
  auto server = std::make_unique<RoomServer>(options);
  if (!server->Start(&error)) return nullptr;
  std::string ports;
  for (uint16_t p : server->ports()) ports += (ports.empty() ? "" : ", ") + std::to_string(p);
  std::fprintf(stderr, "rooms: serving on UDP %s port %s with %d loop thread%s\n",
               options.bindAddress.c_str(), ports.c_str(), server->threadCount(),
               server->threadCount() == 1 ? "" : "s");
  return server;
}

}  // namespace rooms

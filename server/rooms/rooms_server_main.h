// Starts the room service for the server app; keeps main.cpp a few lines.
#pragma once

#include <memory>
#include <string>

#include "server/rooms/room_server.h"

namespace rooms {

// Binds and starts serving, and says where. Null, with the reason, on failure.
std::unique_ptr<RoomServer> StartRooms(const RoomServerOptions& options, std::string& error);

}  // namespace rooms

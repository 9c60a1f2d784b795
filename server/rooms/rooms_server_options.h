// The server app's flags for the room service: parsed from the command line, with help text.
#pragma once

#include <string>
#include <vector>

#include "server/rooms/room_server.h"

namespace rooms {

// Takes the room-service flags out of args (so that the app can reject what nobody knows) and
// fills options. False, with a message naming the flag, on a bad value.
bool ParseRoomsServerFlags(std::vector<std::string>& args, RoomServerOptions& options, std::string& error);

// The app's defaults: as RoomServerOptions, with one loop thread per core the process may use.
RoomServerOptions DefaultRoomsServerOptions();

// One line per flag, with its default.
std::string RoomsServerFlagsHelp();

}  // namespace rooms

// The server app's flags for the room service: parsed from the command line, with help text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "server/rooms/room_server.h"

namespace rooms {

// Takes the room-service flags out of args (so that the app can reject what nobody knows) and
// fills options. False, with a message naming the flag, on a bad value.
bool ParseRoomsServerFlags(std::vector<std::string>& args, RoomServerOptions& options, std::string& error);

// Each flag's name without "--" and its value in `options`, as the flag would take it.
std::vector<std::pair<std::string, std::string>> RoomsServerSettings(const RoomServerOptions& options);

// One line per flag, with its default.
std::string RoomsServerFlagsHelp();

}  // namespace rooms

// Where the room service is and how long a join may take, from the game's settings:
// "rooms.host" and "rooms.port" for every region, "rooms.<region>.host" and "rooms.<region>.port"
// for a region with a server of its own (eu, us, asia, jp, au, sa, cae, in, ru), and
// "rooms.joinTimer" in seconds. docs/settings.md lists them.
#pragma once

#include <optional>
#include <string_view>

#include "platform/rooms/room_client.h"

namespace game {

struct RoomRegion {
  std::string_view name;
  int code;
};
// The room service's regions, in the order the region screen lists them.
inline constexpr RoomRegion kRoomRegions[] = {{"eu", 0}, {"us", 1},  {"asia", 2}, {"jp", 3}, {"au", 5},
                                              {"sa", 7}, {"cae", 8}, {"in", 10},  {"ru", 11}};
std::optional<int> RegionCode(std::string_view name);
bool IsRoomRegion(int code);

struct RoomServiceSettings {
  platform::RoomClientSettings client;
  float joinRoomTimer = 5.0f;  // seconds
};

inline constexpr float kDefaultJoinRoomTimer = 5.0f;

// A value out of range (a port outside 1..65535, a timer not above 0 or over 120 s) gives its
// default with a warning.
RoomServiceSettings ReadRoomServiceSettings();

}  // namespace game

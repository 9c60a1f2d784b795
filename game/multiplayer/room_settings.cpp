/*
 * Reads the room service's connection settings and looks up regions in kRoomRegions by name or
 * code. ReadRoomServiceSettings takes the general host and port first, because a region's server
 * falls back to them, then the connect timeout and the join timer. A number outside its range is
 * logged and not used.
 */
#include "game/multiplayer/room_settings.h"

#include <string>

#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "platform/rooms/room_transport.h"

namespace game {

namespace {

constexpr const char* kDefaultHost = "127.0.0.1";
constexpr int kDefaultPort = 5055;
constexpr float kLongestJoinRoomTimer = 120.0f;
// Taken from a default-constructed timeouts object, so it follows the transport's own default.
constexpr uint32_t kDefaultConnectTimeoutMs = platform::RoomTransportTimeouts{}.connectTimeoutMs;
constexpr int kLongestConnectTimeoutMs = 60000;

uint16_t ReadPort(const std::string& key, uint16_t fallback) {
  // Read as an int so that a value such as 70000 is seen as out of range instead of wrapping to
  // 4464 in a uint16_t.
  const int port = engine::Settings::Instance().GetInt(key, fallback);
  if (port >= 1 && port <= 65535) return static_cast<uint16_t>(port);
  engine::Log::Warning("Setting \"" + key + "\" is not a port: " + std::to_string(port) + "; using " +
                       std::to_string(fallback));
  return fallback;
}

}  // namespace

std::optional<int> RegionCode(std::string_view name) {
  for (const RoomRegion& region : kRoomRegions)
    if (region.name == name) return region.code;
  return std::nullopt;
}

bool IsRoomRegion(int code) {
  for (const RoomRegion& region : kRoomRegions)
    if (region.code == code) return true;
  return false;
}

RoomServiceSettings ReadRoomServiceSettings() {
  engine::Settings& settings = engine::Settings::Instance();
  RoomServiceSettings out;
  out.client.server.host = settings.GetString("rooms.host", kDefaultHost);
  out.client.server.port = ReadPort("rooms.port", kDefaultPort);
  for (const RoomRegion& region : kRoomRegions) {
    const std::string prefix = "rooms." + std::string(region.name) + ".";
    // A region with neither setting gets no entry of its own; one with only a port, say, takes the
    // general host for the missing half.
    if (!settings.Has(prefix + "host") && !settings.Has(prefix + "port")) continue;
    out.client.regionServers[region.code] = {settings.GetString(prefix + "host", out.client.server.host),
                                             ReadPort(prefix + "port", out.client.server.port)};
  }
  const int connectMs = settings.GetInt("rooms.connectTimeoutMs", static_cast<int>(kDefaultConnectTimeoutMs));
  if (connectMs >= 100 && connectMs <= kLongestConnectTimeoutMs) {
    out.client.timeouts.connectTimeoutMs = static_cast<uint32_t>(connectMs);
  } else {
    engine::Log::Warning("Setting \"rooms.connectTimeoutMs\" is out of range: " + std::to_string(connectMs) +
                         "; using " + std::to_string(kDefaultConnectTimeoutMs));
  }
  const float timer = settings.GetFloat("rooms.joinTimer", kDefaultJoinRoomTimer);
  // NaN fails the comparisons, so it is refused just like 0 or 121.
  if (timer > 0 && timer <= kLongestJoinRoomTimer) {
    out.joinRoomTimer = timer;
  } else {
    engine::Log::Warning("Setting \"rooms.joinTimer\" is out of range: " + std::to_string(timer) +
                         "; using " + std::to_string(kDefaultJoinRoomTimer));
  }
  return out;
}

}  // namespace game

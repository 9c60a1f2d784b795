/*
 * Turns the server's flags into a RedisLobbyDirectory, checking the Redis address and the host
 * that players will be sent to before anything is started.
 */
#include "server/rooms/lobby_directory_factory.h"

#include <unistd.h>

#include "base/secret_text.h"
#include "server/redis/redis_url.h"
#include "server/rooms/redis_lobby_directory.h"
#include "server/rooms/room_service.h"

namespace rooms {
namespace {}  // namespace

std::string LobbyServingHost(const std::string& bindAddress, const RoomServiceOptions& service) {
  if (!service.publicHost.empty()) return service.publicHost;
  if (bindAddress != "0.0.0.0" && bindAddress != "::" && !bindAddress.empty()) return bindAddress;
  // One byte is held back from gethostname, so the zeroed buffer stays terminated even when the
  // name is cut.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') return name;
  return "127.0.0.1";
}

std::unique_ptr<LobbyDirectory> MakeLobbyDirectory(const LobbyOptions& lobby, const std::string& bindAddress,
                                                   const RoomServiceOptions& service, std::string& error) {
  error.clear();
  if (lobby.redisUrl.empty()) return nullptr;
  auto url = server::ParseRedisUrlWithEnvironment(lobby.redisUrl, error);
  if (!url) {
    error = "--redis: " + error;
    return nullptr;
  }
  RedisLobbyOptions options;
  options.redis.url = *url;
  options.redis.serverId = lobby.serverId.empty() ? base::RandomHex(8) : lobby.serverId;
  options.redis.expiryMs = lobby.expiryMs;
  options.host = LobbyServingHost(bindAddress, service);
  // DecodeLobbyValue and DecodeServerValue refuse a longer host, so the other processes would drop
  // each record written with it.
  if (options.host.size() > kMaxRoomNameBytes) {
    error = "the serving host \"" + options.host + "\" is longer than 64 bytes; set --rooms-public-host";
    return nullptr;
  }
  options.port = service.publicPort;
  return std::make_unique<RedisLobbyDirectory>(std::move(options));
}

}  // namespace rooms

// Chooses the room service's lobby directory from the server's flags: none (the service runs
// alone) or the cluster lobby in Redis.
#pragma once

#include <memory>
#include <string>

#include "server/rooms/lobby_directory.h"

namespace rooms {

struct RoomServiceOptions;

struct LobbyOptions {
  std::string redisUrl;  // empty: this process alone
  int expiryMs = 10000;  // a process that stops refreshing its rooms has them leave every lobby this soon
  std::string serverId;  // this process in the cluster; empty: a random one
};

// Null with error empty when no Redis is configured; null with the reason for a bad address. The
// serving host is --rooms-public-host, else the bind address, else this machine's host name.
std::unique_ptr<LobbyDirectory> MakeLobbyDirectory(const LobbyOptions& lobby, const std::string& bindAddress,
                                                   const RoomServiceOptions& service, std::string& error);

}  // namespace rooms

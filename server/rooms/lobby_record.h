// How a room is written in Redis for the other processes of a cluster: its key (unique per realm
// and name), the stored value (the owning process's id, a newline, the room as JSON) and the
// messages on the lobby channel. Each process is written there the same way, under a key and on a
// channel of their own, so that a draining process can send new rooms to one that stays.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/rooms/lobby_directory.h"

namespace rooms {

inline constexpr std::string_view kLobbyKeyPrefix = "sortsmash:room:";
inline constexpr std::string_view kLobbyChannel = "sortsmash:lobby";
inline constexpr std::string_view kServerKeyPrefix = "sortsmash:server:";
inline constexpr std::string_view kServerChannel = "sortsmash:servers";

struct LobbyRecord {
  std::string serverId;  // the process that serves the room
  RealmKey realm;
  ListedRoom room;
};

// sortsmash:room:<region>:<version length>:<version>:<name>; the length keeps a version with a
// colon from meeting another realm's name.
std::string LobbyKey(const RealmKey& realm, std::string_view roomName);

std::string EncodeLobbyValue(const LobbyRecord& record);
// Nullopt for a value that is not a well-formed room (its fields held to the wire's limits).
std::optional<LobbyRecord> DecodeLobbyValue(std::string_view value);

struct ServerRecord {
  std::string serverId;
  ClusterServer server;
};

// sortsmash:server:<server id>
std::string ServerKey(std::string_view serverId);
std::string EncodeServerValue(const ServerRecord& record);
std::optional<ServerRecord> DecodeServerValue(std::string_view value);

// The channel a key's changes are told on: kServerChannel for a process, kLobbyChannel for a room.
std::string_view ChannelOfKey(std::string_view key);

// Channel messages: "put\n<key>\n<value>" and "del\n<key>\n<server id>".
std::string LobbyPutMessage(std::string_view key, std::string_view value);
std::string LobbyDeleteMessage(std::string_view key, std::string_view serverId);

}  // namespace rooms

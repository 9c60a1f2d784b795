// How a room is written in Redis for the other processes of a cluster: its key (unique per realm
// and name), the stored value (the owning process's id, a newline, the room as JSON) and the
// messages on the lobby channel.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/rooms/lobby_directory.h"

namespace rooms {

inline constexpr std::string_view kLobbyKeyPrefix = "sortsmash:room:";
inline constexpr std::string_view kLobbyChannel = "sortsmash:lobby";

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

// Channel messages: "put\n<key>\n<value>" and "del\n<key>\n<server id>".
std::string LobbyPutMessage(std::string_view key, std::string_view value);
std::string LobbyDeleteMessage(std::string_view key, std::string_view serverId);

}  // namespace rooms

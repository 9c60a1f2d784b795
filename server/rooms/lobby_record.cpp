/*
 * Converts rooms and processes to and from the text that Redis stores, and builds the channel
 * messages that carry it. A stored value is the owner's id, a newline and one line of JSON, so the
 * scripts in Redis can check the owner without parsing JSON. Decoding trusts nothing it reads: a
 * value with a missing, mistyped or out-of-range field gives nullopt as a whole.
 */
#include "server/rooms/lobby_record.h"

#include <nlohmann/json.hpp>

namespace rooms {
namespace {

// The bytes are compared as unsigned char so that UTF-8 text passes; as signed char, bytes from
// 0x80 up would be negative and count as control characters.
bool FitsName(const std::string& text, size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

// Region 1, version 1.0 and name a:b give 1:3:1.0:a:b after the prefix, while version 1.0:a and
// name b give 1:5:1.0:a:b, so the two stay apart.
std::string LobbyKey(const RealmKey& realm, std::string_view roomName) {
  std::string key(kLobbyKeyPrefix);
  key += std::to_string(realm.region) + ":" + std::to_string(realm.gameVersion.size()) + ":" +
         realm.gameVersion + ":";
  key += roomName;
  return key;
}

std::string EncodeLobbyValue(const LobbyRecord& record) {
  const RoomInfo& info = record.room.info;
  nlohmann::json j = {
      {"region", record.realm.region},
      {"version", record.realm.gameVersion},
      {"name", info.name},
      {"players", info.playerCount},
      {"max", info.maxPlayers},
      {"open", info.isOpen},
      {"password", info.hasPassword},
      {"visible", record.room.isVisible},
      {"host", record.room.host},
      {"port", record.room.port},
  };
  // Broken UTF-8 is replaced, where a plain dump would throw. JSON escapes newlines inside
  // strings, so the first newline is always the one after the id. Object keys come out sorted, so
  // equal records give equal text, which Publish relies on to skip unchanged rooms.
  return record.serverId + "\n" + j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<LobbyRecord> DecodeLobbyValue(std::string_view value) {
  size_t newline = value.find('\n');
  if (newline == 0 || newline == std::string_view::npos) return std::nullopt;
  // With exceptions off, bad JSON gives a discarded value, which is no object and fails the next
  // test.
  nlohmann::json j = nlohmann::json::parse(value.substr(newline + 1), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  LobbyRecord r;
  r.serverId = std::string(value.substr(0, newline));
  try {
    // Numbers are read as int and checked before they are narrowed: cast straight to uint8_t,
    // region 257 would pass as region 1.
    int region = j.at("region").get<int>();
    int players = j.at("players").get<int>();
    int maxPlayers = j.at("max").get<int>();
    int port = j.at("port").get<int>();
    if (region < 0 || region > 255 || !IsKnownRegion(static_cast<uint8_t>(region))) return std::nullopt;
    if (players < 0 || players > kMaxRoomPlayers || maxPlayers < 1 || maxPlayers > kMaxRoomPlayers)
      return std::nullopt;
    if (port < 1 || port > 65535) return std::nullopt;
    r.realm = {static_cast<uint8_t>(region), j.at("version").get<std::string>()};
    r.room.info.name = j.at("name").get<std::string>();
    r.room.info.playerCount = static_cast<uint8_t>(players);
    r.room.info.maxPlayers = static_cast<uint8_t>(maxPlayers);
    r.room.info.isOpen = j.at("open").get<bool>();
    r.room.info.hasPassword = j.at("password").get<bool>();
    r.room.isVisible = j.at("visible").get<bool>();
    r.room.host = j.at("host").get<std::string>();
    r.room.port = static_cast<uint16_t>(port);
  } catch (const nlohmann::json::exception&) {
    // A missing field or one of the wrong type throws and ends here.
    return std::nullopt;
  }
  if (!FitsName(r.realm.gameVersion, kMaxGameVersionBytes) ||
      !FitsName(r.room.info.name, kMaxRoomNameBytes) || !FitsName(r.room.host, kMaxRoomNameBytes))
    return std::nullopt;
  return r;
}

std::string ServerKey(std::string_view serverId) {
  std::string key(kServerKeyPrefix);
  key += serverId;
  return key;
}

std::string EncodeServerValue(const ServerRecord& record) {
  nlohmann::json j = {
      {"host", record.server.host},
      {"port", record.server.port},
      {"draining", record.server.draining},
  };
  return record.serverId + "\n" + j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ServerRecord> DecodeServerValue(std::string_view value) {
  size_t newline = value.find('\n');
  if (newline == 0 || newline == std::string_view::npos) return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(value.substr(newline + 1), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  ServerRecord r;
  r.serverId = std::string(value.substr(0, newline));
  try {
    int port = j.at("port").get<int>();
    if (port < 1 || port > 65535) return std::nullopt;
    r.server.host = j.at("host").get<std::string>();
    r.server.port = static_cast<uint16_t>(port);
    r.server.draining = j.at("draining").get<bool>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (!FitsName(r.server.host, kMaxRoomNameBytes)) return std::nullopt;
  return r;
}

std::string_view ChannelOfKey(std::string_view key) {
  return key.starts_with(kServerKeyPrefix) ? kServerChannel : kLobbyChannel;
}

// The value has a newline of its own, so a reader may split only at the first two.
std::string LobbyPutMessage(std::string_view key, std::string_view value) {
  std::string m = "put\n";
  m += key;
  m += "\n";
  m += value;
  return m;
}

// The id lets the sender recognise its own message when the channel brings it back.
std::string LobbyDeleteMessage(std::string_view key, std::string_view serverId) {
  std::string m = "del\n";
  m += key;
  m += "\n";
  m += serverId;
  return m;
}

}  // namespace rooms

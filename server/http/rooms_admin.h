// The room service as the admin door acts on it: the rooms of this process with their players,
// closing a room and removing a player. Answers come later, from the room loops' threads; `done`
// is called exactly once. The server app hands the room server's to HttpServerOptions::roomsAdmin.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct AdminPlayer {
  int32_t actor = 0;
  std::string name;
};

struct AdminRoom {
  std::string name;
  std::string region;  // "eu", "us", ...
  std::string gameVersion;
  int thread = 0;     // the loop thread that serves it
  uint16_t port = 0;  // the UDP port its players are served on
  int32_t master = 0;
  bool inGame = false;
  uint8_t maxPlayers = 0;
  std::vector<AdminPlayer> players;  // join order
};

// Which room an action names: its name, and, where rooms of that name live in several realms,
// its region and game version (empty: any).
struct AdminRoomRef {
  std::string name;
  std::string region;
  std::string gameVersion;
};

enum class AdminOutcome {
  Done,
  NoSuchRoom,
  AmbiguousRoom,  // rooms of that name in more than one region or game version
  NoSuchPlayer,
  NotRunning,  // the room loops have stopped
};

struct AdminResult {
  AdminOutcome outcome = AdminOutcome::Done;
  size_t players = 0;  // players told (a closed room's members; 1 for a removed player)
};

class RoomsAdmin {
 public:
  virtual ~RoomsAdmin() = default;
  // Null: the room loops have stopped.
  virtual void ListRooms(std::function<void(std::optional<std::vector<AdminRoom>>)> done) = 0;
  virtual void CloseRoom(AdminRoomRef room, std::function<void(AdminResult)> done) = 0;
  virtual void RemovePlayer(AdminRoomRef room, int32_t actor, std::function<void(AdminResult)> done) = 0;
};

}  // namespace server

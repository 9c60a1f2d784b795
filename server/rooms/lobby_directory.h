// Where the room service lists its rooms and claims their names: this process alone
// (InProcessLobbyDirectory) or every process of a cluster (RedisLobbyDirectory). Called on the room
// loop's thread only; answers that take a round trip and other processes' changes come back through
// Poll, on the same thread, never from inside a call.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "protocol/room_protocol.h"

namespace rooms {

// Players meet only players of the same region and game version: each pair has its own rooms.
struct RealmKey {
  uint8_t region = 0;
  std::string gameVersion;
  auto operator<=>(const RealmKey&) const = default;
};

// A room as every lobby of its realm shows it, and the server that serves it.
struct ListedRoom {
  RoomInfo info;
  bool isVisible = true;  // an invisible room is joinable by name but not listed
  std::string host;
  uint16_t port = 0;
};

// A process of the cluster as the others reach it, and whether it still takes new rooms.
struct ClusterServer {
  std::string host;
  uint16_t port = 0;
  bool draining = false;  // going away: it takes no new rooms and no players are sent to it
};

enum class ClaimOutcome {
  Claimed,      // the name is this room's across the cluster until released
  Taken,        // another room has the name
  Unavailable,  // the directory cannot answer now (Redis unreachable); nothing was claimed
  Pending,      // the answer comes through Poll
};

class LobbyDirectoryListener {
 public:
  virtual ~LobbyDirectoryListener() = default;
  virtual void OnClaimAnswered(uint64_t ticket, ClaimOutcome outcome) = 0;  // never Pending
  // A room of another process appeared, changed or (removed) is gone.
  virtual void OnRemoteRoomChanged(const RealmKey& realm, const ListedRoom& room, bool removed) = 0;
  virtual void OnDirectoryLog(std::string_view line, bool warning = true) = 0;
};

class LobbyDirectory {
 public:
  virtual ~LobbyDirectory() = default;

  // Claims room.info.name in the realm for a new room of this process. A Pending claim is answered
  // once through Poll with the same ticket.
  virtual ClaimOutcome Claim(const RealmKey& realm, const ListedRoom& room, uint64_t ticket) = 0;
  // A claimed room changed (players, open, password) and the lobbies should show it.
  virtual void Publish(const RealmKey& realm, const ListedRoom& room) = 0;
  // The room is gone; its name is free again.
  virtual void Release(const RealmKey& realm, const std::string& name) = 0;

  // Rooms of other processes, as last heard of.
  virtual const ListedRoom* FindRemote(const RealmKey& realm, std::string_view name) const = 0;
  virtual void ForEachRemote(const RealmKey& realm,
                             const std::function<void(const ListedRoom&)>& fn) const = 0;

  // Delivers answers and remote changes that have arrived; the room loop calls it every pass.
  virtual void Poll(LobbyDirectoryListener& listener) = 0;

  // This process is going away: the others send it no new players and their lobbies stop listing
  // its rooms, which play on here and keep their names until they end.
  virtual void SetDraining() {}
  // The other processes of the cluster, as last heard of (alone: none).
  virtual void ForEachServer(const std::function<void(const ClusterServer&)>&) const {}
};

}  // namespace rooms

// What the shards of one room server share: which shard serves each room name, the lobby's lists
// and the limit on rooms. A shard is one loop thread with its ENet hosts; it owns its rooms, and
// only what crosses shards lives here, behind one mutex. With one shard it is a plain map.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/room_protocol.h"
#include "server/rooms/lobby_directory.h"

namespace rooms {

struct LobbyChange {
  RealmKey realm;
  RoomInfo info;     // removed: the room is gone
  uint64_t seq = 0;  // the directory's count of changes when this one was made
};

class RoomDirectory {
 public:
  // balanceSlack: how many rooms more than the emptiest shard a shard may hold and still take a
  // room asked of it (each room placed elsewhere costs its players a move).
  RoomDirectory(int shardCount, size_t maxRooms, size_t balanceSlack = kBalanceSlack);
  static constexpr size_t kBalanceSlack = 4;
  int shardCount() const { return shardCount_; }

  enum class Claim { Here, Elsewhere, Exists, Full };
  struct ClaimResult {
    Claim claim = Claim::Exists;
    int shard = 0;  // Here, Elsewhere: the shard that serves the room
  };
  // Claims a room name for a creation asked on fromShard. A free name stays there unless that
  // shard holds more than balanceSlack rooms above the emptiest, which then gets it: Here, or
  // Elsewhere with the name held for that shard for kHoldSeconds, until the creator asks there.
  // A name held for fromShard is Here.
  ClaimResult ClaimName(const RealmKey& realm, const std::string& name, int fromShard, double nowSeconds);
  static constexpr double kHoldSeconds = 15;

  // The shard that serves an existing room, or nothing (also while the name is only held).
  std::optional<int> ShardOf(const RealmKey& realm, const std::string& name) const;

  // A shard's room changed (created, player count, password) or is gone (info.removed). Listed
  // rooms' changes go to every other shard's queue; returns the change's number.
  uint64_t Publish(int fromShard, const RealmKey& realm, const RoomInfo& info, bool listed);

  // The realm's listed rooms and the number of the last change they include.
  std::vector<RoomInfo> Listing(const RealmKey& realm, uint64_t& seq) const;

  // The changes other shards made since the last call.
  std::vector<LobbyChange> TakeChanges(int shard);

  size_t RoomCount() const;

 private:
  struct Entry {
    int shard = 0;
    bool live = false;  // false: held for a creator on its way
    double holdUntil = 0;
    bool listed = false;
    RoomInfo info;
  };
  bool Expired(const Entry& e, double now) const { return !e.live && e.holdUntil < now; }

  const int shardCount_;
  const size_t maxRooms_;
  const size_t balanceSlack_;
  mutable std::mutex mutex_;
  std::map<RealmKey, std::map<std::string, Entry, std::less<>>> realms_;
  std::vector<size_t> roomsPerShard_;
  size_t rooms_ = 0;
  uint64_t seq_ = 0;
  std::vector<std::vector<LobbyChange>> queues_;  // per shard
};

}  // namespace rooms

/*
 * Keeps one entry per realm and room name, and counts rooms per shard and in all. ClaimName adds
 * an entry, live or held for another shard; Publish fills in its details, or erases it, and queues
 * listed changes for the other shards, which collect them with TakeChanges. An entry counts from
 * its claim on, so the counts must move with every insert and erase, under the same lock.
 */
#include "server/rooms/room_directory.h"

#include <algorithm>

namespace rooms {

RoomDirectory::RoomDirectory(int shardCount, size_t maxRooms, size_t balanceSlack)
    : shardCount_(std::max(1, shardCount)),
      maxRooms_(maxRooms),
      balanceSlack_(balanceSlack),
      roomsPerShard_(size_t(shardCount_), 0),
      queues_(size_t(shardCount_)) {}

RoomDirectory::ClaimResult RoomDirectory::ClaimName(const RealmKey& realm, const std::string& name,
                                                    int fromShard, double nowSeconds) {
  std::lock_guard lock(mutex_);
  auto& rooms = realms_[realm];
  if (auto it = rooms.find(name); it != rooms.end()) {
    Entry& e = it->second;
    // Only the shard the name is held for can turn a hold into a live room; until it expires,
    // others get Exists.
    if (!e.live && e.shard == fromShard && !Expired(e, nowSeconds)) {
      e.live = true;  // the creator arrived where the name was held
      return {Claim::Here, fromShard};
    }
    if (!Expired(e, nowSeconds)) return {Claim::Exists, e.shard};
    // An expired hold gives its place back before the limit is checked, so its name can be claimed
    // again even when the directory was full.
    --roomsPerShard_[size_t(e.shard)];
    --rooms_;
    rooms.erase(it);
  }
  if (rooms_ >= maxRooms_) return {Claim::Full, fromShard};
  int emptiest = fromShard;
  // The strict comparison lets fromShard win a tie.
  for (int s = 0; s < shardCount_; ++s)
    if (roomsPerShard_[size_t(s)] < roomsPerShard_[size_t(emptiest)]) emptiest = s;
  // With a slack of 4 and 2 rooms on the emptiest shard, a shard holding 6 keeps the room and one
  // holding 7 sends it on.
  bool stay = roomsPerShard_[size_t(fromShard)] <= roomsPerShard_[size_t(emptiest)] + balanceSlack_;
  int shard = stay ? fromShard : emptiest;
  Entry e;
  e.shard = shard;
  e.live = shard == fromShard;
  e.holdUntil = nowSeconds + kHoldSeconds;
  e.info.name = name;
  rooms.emplace(name, std::move(e));
  ++roomsPerShard_[size_t(shard)];
  ++rooms_;
  return {shard == fromShard ? Claim::Here : Claim::Elsewhere, shard};
}

std::optional<int> RoomDirectory::ShardOf(const RealmKey& realm, const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto r = realms_.find(realm);
  if (r == realms_.end()) return std::nullopt;
  auto it = r->second.find(name);
  if (it == r->second.end() || !it->second.live) return std::nullopt;
  return it->second.shard;
}

uint64_t RoomDirectory::Publish(int fromShard, const RealmKey& realm, const RoomInfo& info, bool listed) {
  std::lock_guard lock(mutex_);
  auto& rooms = realms_[realm];
  auto it = rooms.find(info.name);
  if (info.removed) {
    if (it != rooms.end()) {
      --roomsPerShard_[size_t(it->second.shard)];
      --rooms_;
      rooms.erase(it);
    }
  } else {
    if (it == rooms.end()) {  // not claimed first: a caller's mistake, but keep the count right
      it = rooms.emplace(info.name, Entry{}).first;
      it->second.shard = fromShard;
      ++roomsPerShard_[size_t(fromShard)];
      ++rooms_;
    }
    it->second.live = true;
    it->second.listed = listed;
    it->second.info = info;
  }
  // Unlisted changes are numbered too, so the numbers in a queue may have gaps.
  ++seq_;
  if (listed && shardCount_ > 1)
    for (int s = 0; s < shardCount_; ++s)
      if (s != fromShard) queues_[size_t(s)].push_back({realm, info, seq_});
  return seq_;
}

std::vector<RoomInfo> RoomDirectory::Listing(const RealmKey& realm, uint64_t& seq) const {
  std::lock_guard lock(mutex_);
  std::vector<RoomInfo> out;
  // Read under the same lock as the rooms, so a queued change numbered seq or lower is already in
  // this list.
  seq = seq_;
  auto r = realms_.find(realm);
  if (r == realms_.end()) return out;
  for (const auto& [name, e] : r->second)
    if (e.live && e.listed) out.push_back(e.info);
  return out;
}

std::vector<LobbyChange> RoomDirectory::TakeChanges(int shard) {
  std::lock_guard lock(mutex_);
  return std::exchange(queues_[size_t(shard)], {});
}

size_t RoomDirectory::RoomCount() const {
  std::lock_guard lock(mutex_);
  return rooms_;
}

}  // namespace rooms

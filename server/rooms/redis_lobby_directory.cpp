/*
 * Answers the room loop from memory and hands each change to the worker as a command. Poll is
 * where the worker's events come in: they update availability, claims, remote rooms and servers,
 * and call the listener. A name moves from pending_ to published_ when its claim succeeds, and
 * only published names are sent again or released. remote_ holds the rooms by realm and name, and
 * remoteKeys_ maps a Redis key back to them, so Upsert and Remove must change both together.
 */
#include "server/rooms/redis_lobby_directory.h"

#include <utility>

namespace rooms {

// The worker gets its own copy of the settings; options_ keeps the server id for the records built
// here. Announcing before Redis has answered is fine, as the worker holds the record until it
// connects.
RedisLobbyDirectory::RedisLobbyDirectory(RedisLobbyOptions options)
    : options_(std::move(options)), worker_(std::make_unique<RedisLobbyWorker>(options_.redis)) {
  Announce();
}

// Own takes the key without a claim, since it contains this process's id. The worker then
// refreshes it like a room's key.
void RedisLobbyDirectory::Announce() {
  ServerRecord record{options_.redis.serverId, {options_.host, options_.port, draining_}};
  worker_->Submit({LobbyCommand::Kind::Own, 0, ServerKey(record.serverId), EncodeServerValue(record)});
}

void RedisLobbyDirectory::SetDraining() {
  if (draining_) return;
  draining_ = true;
  Announce();
  // Its rooms leave the other lobbies: each is written again, unlisted (ValueOf), under its name.
  for (auto& [key, value] : published_) {
    // Only the encoded text of each room is kept, so it is decoded to change the one flag.
    auto record = DecodeLobbyValue(value);
    if (!record || !record->room.isVisible) continue;
    record->room.isVisible = false;
    // value refers into published_, so a later Publish compares against the unlisted text and
    // sends nothing if the room is otherwise unchanged.
    value = EncodeLobbyValue(*record);
    worker_->Submit({LobbyCommand::Kind::Put, 0, key, value});
  }
}

void RedisLobbyDirectory::ForEachServer(const std::function<void(const ClusterServer&)>& fn) const {
  for (const auto& [key, server] : servers_) fn(server);
}

// Destroying worker_ joins its thread, which first deletes this process's keys if it is connected.
RedisLobbyDirectory::~RedisLobbyDirectory() = default;

std::string RedisLobbyDirectory::ValueOf(const RealmKey& realm, const ListedRoom& room) const {
  LobbyRecord record{options_.redis.serverId, realm, room};
  record.room.host = options_.host;
  if (record.room.port == 0) record.room.port = options_.port;  // the service names the room's host
  record.room.info.removed = false;
  if (draining_) record.room.isVisible = false;  // no new players for a room that is going away
  return EncodeLobbyValue(record);
}

// Rooms of other processes already heard of are refused without a round trip; Redis decides the
// rest. A name this process holds itself is not refused, because the script accepts its own owner
// prefix, so the caller checks its own rooms. Tickets must be unique among pending claims.
ClaimOutcome RedisLobbyDirectory::Claim(const RealmKey& realm, const ListedRoom& room, uint64_t ticket) {
  if (!available_) return ClaimOutcome::Unavailable;
  if (FindRemote(realm, room.info.name)) return ClaimOutcome::Taken;
  LobbyCommand command;
  command.kind = LobbyCommand::Kind::Claim;
  command.ticket = ticket;
  command.key = LobbyKey(realm, room.info.name);
  command.value = ValueOf(realm, room);
  // A claim stuck behind a Redis that stopped answering is given up after a few command timeouts.
  pending_[ticket] = {Clock::now() + std::chrono::milliseconds(3 * worker_->commandTimeoutMs()),
                      command.value};
  worker_->Submit(std::move(command));
  return ClaimOutcome::Pending;
}

void RedisLobbyDirectory::Publish(const RealmKey& realm, const ListedRoom& room) {
  std::string key = LobbyKey(realm, room.info.name);
  auto it = published_.find(key);
  if (it == published_.end()) return;  // not claimed (yet), or lost to another process
  std::string value = ValueOf(realm, room);
  // An unchanged room needs no write; the worker's refresh keeps its key alive.
  if (it->second == value) return;
  it->second = value;
  worker_->Submit({LobbyCommand::Kind::Put, 0, std::move(key), std::move(value)});
}

void RedisLobbyDirectory::Release(const RealmKey& realm, const std::string& name) {
  std::string key = LobbyKey(realm, name);
  // A name that was lost to another process is no longer in published_, so nothing is sent for it.
  if (!published_.erase(key)) return;
  worker_->Submit({LobbyCommand::Kind::Release, 0, std::move(key), {}});
}

// Also finds invisible rooms. The pointer leads into remote_ and may dangle after the next Poll.
const ListedRoom* RedisLobbyDirectory::FindRemote(const RealmKey& realm, std::string_view name) const {
  auto r = remote_.find(realm);
  if (r == remote_.end()) return nullptr;
  auto it = r->second.find(name);
  return it == r->second.end() ? nullptr : &it->second;
}

// Passes invisible rooms too; the caller filters them by isVisible.
void RedisLobbyDirectory::ForEachRemote(const RealmKey& realm,
                                        const std::function<void(const ListedRoom&)>& fn) const {
  auto r = remote_.find(realm);
  if (r == remote_.end()) return;
  for (const auto& [name, room] : r->second) fn(room);
}

void RedisLobbyDirectory::Upsert(LobbyDirectoryListener& listener, const std::string& key,
                                 const LobbyRecord& record) {
  if (auto old = remoteKeys_.find(key); old == remoteKeys_.end())
    remoteKeys_[key] = {record.realm, record.room.info.name};
  // A room not heard of before appears here as a blank entry. Its empty name tells it from a
  // listed room below, as isVisible is true by default.
  ListedRoom& known = remote_[record.realm][record.room.info.name];
  // A listed room that is listed no more (its process is draining) leaves the lobbies as if gone.
  bool unlisted = known.isVisible && !known.info.name.empty() && !record.room.isVisible;
  // Copied before the overwrite, so the listener gets the room as the lobbies last showed it. The
  // entry itself stays in remote_, which keeps the name taken and joinable.
  ListedRoom listed = known;
  known = record.room;
  if (unlisted) return listener.OnRemoteRoomChanged(record.realm, listed, true);
  listener.OnRemoteRoomChanged(record.realm, record.room, false);
}

// Expiry notices and deletions bring only the key, so remoteKeys_ supplies the realm and name; an
// unknown key is ignored. The listener is called last, when both maps already agree.
void RedisLobbyDirectory::Remove(LobbyDirectoryListener& listener, const std::string& key) {
  auto it = remoteKeys_.find(key);
  if (it == remoteKeys_.end()) return;
  RemoteKey where = std::move(it->second);
  remoteKeys_.erase(it);
  auto realm = remote_.find(where.realm);
  if (realm == remote_.end()) return;
  auto room = realm->second.find(where.name);
  if (room == realm->second.end()) return;
  ListedRoom gone = std::move(room->second);
  realm->second.erase(room);
  if (realm->second.empty()) remote_.erase(realm);
  listener.OnRemoteRoomChanged(where.realm, gone, true);
}

// Reports only differences, so a reconnect does not replay the whole lobby. With a and b known and
// a snapshot of b and c, a is removed, c is added and b is reported only if it changed.
void RedisLobbyDirectory::ApplySnapshot(LobbyDirectoryListener& listener,
                                        std::vector<std::pair<std::string, LobbyRecord>>& rooms) {
  std::unordered_map<std::string, bool> present;
  for (const auto& [key, record] : rooms) present[key] = true;
  // Collected first, because Remove erases from remoteKeys_, which the loop is walking.
  std::vector<std::string> gone;
  for (const auto& [key, where] : remoteKeys_)
    if (!present.count(key)) gone.push_back(key);
  for (const std::string& key : gone) Remove(listener, key);
  for (const auto& [key, record] : rooms) {
    const ListedRoom* known = FindRemote(record.realm, record.room.info.name);
    bool same = known && known->info == record.room.info && known->isVisible == record.room.isVisible &&
                known->host == record.room.host && known->port == record.room.port;
    if (!same) Upsert(listener, key, record);
  }
}

void RedisLobbyDirectory::Poll(LobbyDirectoryListener& listener) {
  for (LobbyEvent& e : worker_->TakeEvents()) {
    switch (e.kind) {
      case LobbyEvent::Kind::Connected:
        available_ = true;
        break;
      case LobbyEvent::Kind::Disconnected: {
        available_ = false;
        // pending_ is emptied before the listener runs, so a claim it makes in reply cannot
        // disturb this loop.
        auto waiting = std::exchange(pending_, {});
        for (const auto& [ticket, claim] : waiting)
          listener.OnClaimAnswered(ticket, ClaimOutcome::Unavailable);
        break;
      }
      case LobbyEvent::Kind::ClaimAnswer: {
        if (auto it = pending_.find(e.ticket); it != pending_.end()) {
          // The text sent with the claim becomes the one that later Publish calls are compared
          // with.
          if (e.outcome == ClaimOutcome::Claimed) published_[e.key] = std::move(it->second.value);
          pending_.erase(it);
          listener.OnClaimAnswered(e.ticket, e.outcome);
        } else if (e.outcome == ClaimOutcome::Claimed) {
          // The creator was told the lobby is unavailable before this came; nobody uses the name.
          worker_->Submit({LobbyCommand::Kind::Release, 0, e.key, {}});
        }
        break;
      }
      case LobbyEvent::Kind::Put:
        Upsert(listener, e.key, e.record);
        break;
      case LobbyEvent::Kind::Removed:
        Remove(listener, e.key);
        break;
      case LobbyEvent::Kind::Snapshot:
        ApplySnapshot(listener, e.snapshot);
        break;
      case LobbyEvent::Kind::Lost:
        published_.erase(e.key);
        listener.OnDirectoryLog(
            "rooms: " + e.key +
            " is now another server's; the room plays on here but is no longer listed elsewhere");
        break;
      case LobbyEvent::Kind::Log:
        listener.OnDirectoryLog(e.text, e.warning);
        break;
      case LobbyEvent::Kind::ServerPut:
        servers_[e.key] = e.server.server;
        break;
      case LobbyEvent::Kind::ServerRemoved:
        servers_.erase(e.key);
        break;
      case LobbyEvent::Kind::ServerSnapshot:
        servers_.clear();
        for (auto& [key, record] : e.servers) servers_[key] = record.server;
        break;
    }
  }
  // Deadlines come after the events, so an answer that arrived in this pass wins over its own
  // timeout.
  auto now = Clock::now();
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.giveUpAt > now) {
      ++it;
      continue;
    }
    uint64_t ticket = it->first;
    // Erased before the call, so each ticket is answered once; an answer that comes later finds no
    // entry.
    it = pending_.erase(it);
    listener.OnClaimAnswered(ticket, ClaimOutcome::Unavailable);
  }
}

}  // namespace rooms

// The lobby of a cluster, kept in Redis: every process publishes its rooms there, claims their names
// for the whole cluster, and lists every other process's rooms of the same realm as it hears of them.
// The loop-side half: it keeps the rooms of others as last heard and answers at once from them;
// every Redis round trip happens on RedisLobbyWorker's thread.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/rooms/lobby_directory.h"
#include "server/rooms/redis_lobby_worker.h"

namespace rooms {

struct RedisLobbyOptions {
  RedisLobbySettings redis;
  std::string host;   // where this process serves its rooms, as clients reach it
  uint16_t port = 0;  // for a room that names no port of its own
};

class RedisLobbyDirectory final : public LobbyDirectory {
 public:
  explicit RedisLobbyDirectory(RedisLobbyOptions options);
  ~RedisLobbyDirectory() override;

  ClaimOutcome Claim(const RealmKey& realm, const ListedRoom& room, uint64_t ticket) override;
  void Publish(const RealmKey& realm, const ListedRoom& room) override;
  void Release(const RealmKey& realm, const std::string& name) override;
  const ListedRoom* FindRemote(const RealmKey& realm, std::string_view name) const override;
  void ForEachRemote(const RealmKey& realm, const std::function<void(const ListedRoom&)>& fn) const override;
  void Poll(LobbyDirectoryListener& listener) override;
  void SetDraining() override;
  void ForEachServer(const std::function<void(const ClusterServer&)>& fn) const override;

  bool available() const { return available_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct PendingClaim {
    Clock::time_point giveUpAt;
    std::string value;
  };
  struct RemoteKey {
    RealmKey realm;
    std::string name;
  };

  std::string ValueOf(const RealmKey& realm, const ListedRoom& room) const;
  void Announce();  // this process's own record, as it stands
  void Upsert(LobbyDirectoryListener& listener, const std::string& key, const LobbyRecord& record);
  void Remove(LobbyDirectoryListener& listener, const std::string& key);
  void ApplySnapshot(LobbyDirectoryListener& listener,
                     std::vector<std::pair<std::string, LobbyRecord>>& rooms);

  RedisLobbyOptions options_;
  std::unique_ptr<RedisLobbyWorker> worker_;
  bool available_ = false;
  bool draining_ = false;
  std::map<uint64_t, PendingClaim> pending_;      // by claim ticket
  std::map<std::string, std::string> published_;  // key -> value last sent, for this process's rooms
  std::map<RealmKey, std::map<std::string, ListedRoom, std::less<>>> remote_;
  std::unordered_map<std::string, RemoteKey> remoteKeys_;
  std::map<std::string, ClusterServer> servers_;  // the other processes, by key
};

}  // namespace rooms

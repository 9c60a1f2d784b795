// The Redis side of the cluster lobby, on a thread of its own so that the room loop never waits on
// the network: it claims, refreshes and releases this process's rooms, follows the lobby channel and
// key expiry of every other process's, and resynchronises after Redis comes back. The loop hands it
// commands and takes its events; nothing else is shared.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/redis/redis_connection.h"
#include "server/redis/redis_url.h"
#include "server/rooms/lobby_record.h"

namespace rooms {

struct LobbyCommand {
  // Own: this process's own record (ServerKey), written and kept alive like a claimed room's.
  enum class Kind { Claim, Put, Release, Own };
  Kind kind = Kind::Claim;
  uint64_t ticket = 0;  // Claim
  std::string key;
  std::string value;  // Claim, Put: the stored value
};

struct LobbyEvent {
  enum class Kind {
    Connected,
    Disconnected,
    ClaimAnswer,     // ticket, outcome
    Put,             // key, record: another process's room appeared or changed
    Removed,         // key: a room was released or expired
    Snapshot,        // snapshot: every room in Redis, after a (re)connect
    Lost,            // key: this process's room is now another's (after an outage)
    Log,             // text
    ServerPut,       // key, server: another process appeared or changed
    ServerRemoved,   // key: a process left or expired
    ServerSnapshot,  // servers: every other process in Redis, after a (re)connect
  };
  Kind kind = Kind::Log;
  bool warning = true;  // a Log a host should look at, not only a note
  uint64_t ticket = 0;
  ClaimOutcome outcome = ClaimOutcome::Unavailable;
  std::string key;
  LobbyRecord record;
  std::vector<std::pair<std::string, LobbyRecord>> snapshot;
  ServerRecord server;
  std::vector<std::pair<std::string, ServerRecord>> servers;
  std::string text;
};

struct RedisLobbySettings {
  server::RedisUrl url;
  std::string serverId;
  int expiryMs = 10000;  // a room not refreshed this long leaves every lobby
};

class RedisLobbyWorker {
 public:
  explicit RedisLobbyWorker(RedisLobbySettings settings);
  ~RedisLobbyWorker();  // releases this process's rooms (best effort) and stops
  RedisLobbyWorker(const RedisLobbyWorker&) = delete;
  RedisLobbyWorker& operator=(const RedisLobbyWorker&) = delete;

  void Submit(LobbyCommand command);     // any thread
  std::vector<LobbyEvent> TakeEvents();  // any thread

  // How long a command may take before the connection counts as broken (milliseconds).
  int commandTimeoutMs() const { return timeoutMs_; }

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  void Emit(LobbyEvent event);
  void Log(std::string text, bool warning = true);
  void TryConnect();
  void Disconnect(const std::string& why);
  bool Subscribe(std::string& error);
  bool Resynchronise(std::string& error);
  // Every key under the prefix with its value (SCAN and MGET); false when the connection broke.
  bool ReadAll(std::string_view prefix, std::vector<std::pair<std::string, std::string>>& out,
               std::string& error);
  void Execute(LobbyCommand& command);
  void RefreshAll();
  void RefreshOne(const std::string& key, const std::string& value);
  void ReadSubscription();
  void OnChannelMessage(std::string_view channel, std::string_view payload);
  void ReleaseAll();
  bool LoadScripts(std::string& error);
  std::vector<std::string> ScriptCall(const char* script, std::vector<std::string> keysAndArgs) const;
  server::RedisReplyPtr Eval(const char* script, std::vector<std::string> keysAndArgs);

  RedisLobbySettings settings_;
  std::string ownerPrefix_;  // serverId + "\n", the start of every value this process stores
  std::string expiredChannel_;
  int timeoutMs_;

  std::mutex mutex_;
  std::vector<LobbyCommand> commands_;
  std::vector<LobbyEvent> events_;
  int wakeFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;

  // The worker thread's own state.
  std::unique_ptr<server::RedisConnection> commandsConnection_;
  std::unique_ptr<server::RedisConnection> subscription_;
  bool connected_ = false;
  bool reportedDown_ = false;
  Clock::time_point nextAttempt_{};
  Clock::time_point nextRefresh_{};
  std::map<std::string, std::string> owned_;  // key -> value of this process's rooms
  std::set<std::string> releaseLater_;        // released while Redis was away
  std::map<const char*, std::string> shas_;   // script -> its digest in Redis
};

}  // namespace rooms

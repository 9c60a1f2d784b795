/*
 * Does the Redis work of the lobby on one thread, joined to the room loop by two queues under
 * mutex_: commands in, events out. Run connects, executes commands, refreshes keys and reads the
 * subscription in turn. owned_ holds the keys this process keeps alive with their values; each is
 * written with an expiry, so Redis drops it once the refreshes stop. The Lua scripts check the
 * owner and change the key in one atomic step. A new connection subscribes, then reads all rooms
 * and servers once; channel messages carry the changes from there.
 */
#include "server/rooms/redis_lobby_worker.h"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace rooms {
namespace {

using server::RedisReplyPtr;

// Writes the value unless another process holds the key, and tells the lobby channel.
// KEYS[1] key; ARGV owner prefix, value, expiry ms, channel, message. 1: written, 0: another's.
constexpr const char* kPutScript = R"lua(
local v = redis.call('GET', KEYS[1])
if v and string.sub(v, 1, string.len(ARGV[1])) ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[1], ARGV[2], 'PX', ARGV[3])
redis.call('PUBLISH', ARGV[4], ARGV[5])
return 1
)lua";

// Extends this process's key; writes it again (and tells the channel) when it has expired.
// 1: extended, 2: written again, 0: another process's now.
constexpr const char* kRefreshScript = R"lua(
local v = redis.call('GET', KEYS[1])
if not v then
  redis.call('SET', KEYS[1], ARGV[2], 'PX', ARGV[3])
  redis.call('PUBLISH', ARGV[4], ARGV[5])
  return 2
end
if string.sub(v, 1, string.len(ARGV[1])) ~= ARGV[1] then return 0 end
redis.call('PEXPIRE', KEYS[1], ARGV[3])
return 1
)lua";

// The periodic refresh: extends this process's key. 1: extended, 2: gone (written again with the
// refresh script), 0: another process's now. ARGV owner prefix, expiry ms.
constexpr const char* kTouchScript = R"lua(
local v = redis.call('GET', KEYS[1])
if not v then return 2 end
if string.sub(v, 1, string.len(ARGV[1])) ~= ARGV[1] then return 0 end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 1
)lua";

// Deletes the key if it is this process's. ARGV owner prefix, channel, message.
constexpr const char* kReleaseScript = R"lua(
local v = redis.call('GET', KEYS[1])
if v and string.sub(v, 1, string.len(ARGV[1])) == ARGV[1] then
  redis.call('DEL', KEYS[1])
  redis.call('PUBLISH', ARGV[2], ARGV[3])
  return 1
end
return 0
)lua";

// Counted from the start of an attempt, not from its failure.
constexpr auto kRetryInterval = std::chrono::milliseconds(250);
// COUNT is only a hint to SCAN, so a batch, and the MGET built from it, may hold more keys or
// none.
constexpr size_t kScanBatch = 500;

// Minus one stands for no reply, an error or another type, which keeps a failure apart from the
// scripts' 0, another process's key.
long long IntegerOf(const redisReply* reply) {
  return reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : -1;
}

}  // namespace

// The newline ends the id in ownerPrefix_, so id a does not match a value owned by ab: the second
// byte differs. For database 0 the expiry channel is __keyevent@0__:expired. An expiryMs of 10000
// gives 3333, held to a command timeout of 1000 ms; 900 gives 300 ms.
RedisLobbyWorker::RedisLobbyWorker(RedisLobbySettings settings)
    : settings_(std::move(settings)),
      ownerPrefix_(settings_.serverId + "\n"),
      expiredChannel_("__keyevent@" + std::to_string(settings_.url.database) + "__:expired"),
      timeoutMs_(std::clamp(settings_.expiryMs / 3, 100, 1000)) {
  // Created before the thread starts, because Run polls it on its first pass.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  thread_ = std::thread([this] { Run(); });
}

// stop_ is set before the wake-up so that the woken loop sees it. The descriptor may be closed
// only after the join, as Run polls it until then.
RedisLobbyWorker::~RedisLobbyWorker() {
  stop_ = true;
  uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof one) < 0) {
  }  // the loop also wakes on its own within its poll timeout
  thread_.join();
  close(wakeFd_);
}

// The command is queued before the eventfd is written; the other way round, the thread could wake,
// find nothing and sleep again. The write is outside the lock, so the woken thread need not wait
// for it.
void RedisLobbyWorker::Submit(LobbyCommand command) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
  }
  uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof one) < 0) {
  }  // a full counter still wakes the thread
}

// Takes the whole queue in one swap, so the order is kept and the listener later runs without the
// lock.
std::vector<LobbyEvent> RedisLobbyWorker::TakeEvents() {
  std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

void RedisLobbyWorker::Emit(LobbyEvent event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

void RedisLobbyWorker::Log(std::string text, bool warning) {
  LobbyEvent e;
  e.kind = LobbyEvent::Kind::Log;
  e.warning = warning;
  e.text = std::move(text);
  Emit(std::move(e));
}

void RedisLobbyWorker::Run() {
  while (!stop_) {
    auto now = Clock::now();
    if (!connected_ && now >= nextAttempt_) TryConnect();
    std::vector<LobbyCommand> commands;
    {
      std::lock_guard lock(mutex_);
      commands.swap(commands_);
    }
    // Commands run even while disconnected: a claim is then answered Unavailable, and the other
    // kinds still bring owned_ or releaseLater_ up to date.
    for (LobbyCommand& c : commands) Execute(c);
    if (connected_ && Clock::now() >= nextRefresh_) RefreshAll();

    now = Clock::now();
    // Sleeps until the next refresh or connection attempt, but for 250 ms at most, so that stop_
    // is noticed even without a wake-up. A refresh 3333 ms away gives 250, an overdue one 0.
    auto wakeAt = connected_ ? nextRefresh_ : nextAttempt_;
    int timeoutMs = static_cast<int>(std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count(), 0, 250));
    // poll ignores a negative descriptor, so without a subscription only the wake-up is watched.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {subscription_ ? subscription_->fd() : -1, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) < 0) continue;
    if (fds[0].revents & POLLIN) {
      uint64_t count = 0;
      // One read resets the counter, however many Submit calls have added to it.
      if (read(wakeFd_, &count, sizeof count) < 0) {
      }  // nothing to drain
    }
    // Hang-ups and errors go the same way as data, so that the failing read leads to Disconnect.
    if (subscription_ && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) ReadSubscription();
  }
  if (connected_) ReleaseAll();
}

// The order of the steps matters. Scripts are loaded before Resynchronise runs them, and the
// subscription is open before the keys are read, so a change made during the read waits on the
// socket and is applied after the snapshot. The snapshots are queued ahead of Connected, so the
// room loop knows the others' rooms before it accepts claims again.
void RedisLobbyWorker::TryConnect() {
  nextAttempt_ = Clock::now() + kRetryInterval;
  std::string error;
  commandsConnection_ = server::RedisConnection::Connect(settings_.url, timeoutMs_, error);
  if (commandsConnection_ && LoadScripts(error) && Subscribe(error) && Resynchronise(error)) {
    connected_ = true;
    reportedDown_ = false;
    nextRefresh_ = Clock::now() + std::chrono::milliseconds(settings_.expiryMs / 3);
    Log("rooms: lobby shared through Redis at " + settings_.url.Display(), false);
    LobbyEvent e;
    e.kind = LobbyEvent::Kind::Connected;
    Emit(std::move(e));
    return;
  }
  commandsConnection_.reset();
  subscription_.reset();
  // Attempts repeat every 250 ms, so an outage is logged once and not for each of them.
  if (!reportedDown_) {
    Log("rooms: cannot reach Redis at " + settings_.url.Display() + " (" + error +
        "); rooms cannot be created until it answers");
    reportedDown_ = true;
  }
}

// Both connections are gone afterwards, so a caller must test them before further use. During
// TryConnect connected_ is still false and only the connections are dropped, since TryConnect
// reports the failure itself. owned_ is kept, so that Resynchronise can restore the keys.
void RedisLobbyWorker::Disconnect(const std::string& why) {
  commandsConnection_.reset();
  subscription_.reset();
  if (!connected_) return;
  connected_ = false;
  reportedDown_ = true;
  // The first reconnect is tried at once; only later ones wait for kRetryInterval.
  nextAttempt_ = Clock::now();
  Log("rooms: lost Redis at " + settings_.url.Display() + " (" + why +
      "); rooms play on, new rooms are refused until it is back");
  LobbyEvent e;
  e.kind = LobbyEvent::Kind::Disconnected;
  Emit(std::move(e));
}

bool RedisLobbyWorker::Subscribe(std::string& error) {
  // Expiry notices are how a process that died leaves the lobbies; turn them on if they are off.
  RedisReplyPtr config = commandsConnection_->Command({"CONFIG", "GET", "notify-keyspace-events"}, &error);
  if (!config) return false;
  std::string flags;
  if (config->type == REDIS_REPLY_ARRAY && config->elements == 2)
    flags = std::string(server::ReplyText(config->element[1]));
  // E turns on the keyevent channels and x the expiry events; A includes x but not E, so E is
  // tested by itself. Flags already set are kept: K$ becomes K$Ex.
  bool hasExpired = flags.find('E') != std::string::npos &&
                    (flags.find('x') != std::string::npos || flags.find('A') != std::string::npos);
  if (!hasExpired) {
    RedisReplyPtr set =
        commandsConnection_->Command({"CONFIG", "SET", "notify-keyspace-events", flags + "Ex"}, &error);
    if (!set) return false;
    if (server::IsErrorReply(set.get()))
      Log("rooms: Redis refused to send key expiry notices (" + std::string(server::ReplyText(set.get())) +
          "); set notify-keyspace-events to Ex there, or rooms of a process that died stay listed");
  }
  // A second connection is needed because one that has subscribed no longer takes ordinary
  // commands.
  subscription_ = server::RedisConnection::Connect(settings_.url, timeoutMs_, error);
  if (!subscription_) return false;
  subscription_->Append(
      {"SUBSCRIBE", std::string(kLobbyChannel), std::string(kServerChannel), expiredChannel_});
  // SUBSCRIBE is confirmed once for each channel, so this count must match the three names above.
  // A confirmation left unread would turn up among the messages.
  for (int i = 0; i < 3; ++i) {
    RedisReplyPtr reply = subscription_->Reply(&error);
    if (!reply) return false;
    if (server::IsErrorReply(reply.get())) {
      error = std::string(server::ReplyText(reply.get()));
      return false;
    }
  }
  return true;
}

// Both snapshots are queued only after both reads have succeeded, so a connection that breaks
// midway leaves the room loop's lists of rooms and servers as they were.
bool RedisLobbyWorker::Resynchronise(std::string& error) {
  // This process's rooms go back first (Redis may have restarted empty), then everyone's are read.
  for (const std::string& key : releaseLater_)
    Eval(kReleaseScript,
         {key, ownerPrefix_, std::string(ChannelOfKey(key)), LobbyDeleteMessage(key, settings_.serverId)});
  releaseLater_.clear();
  for (auto it = owned_.begin(); it != owned_.end();) {
    RedisReplyPtr reply =
        Eval(kRefreshScript, {it->first, ownerPrefix_, it->second, std::to_string(settings_.expiryMs),
                              std::string(ChannelOfKey(it->first)), LobbyPutMessage(it->first, it->second)});
    if (!reply) {
      error = "the connection broke";
      return false;
    }
    // The key expired while Redis was out of reach and another process has claimed the name since,
    // so it is no longer refreshed here.
    if (IntegerOf(reply.get()) == 0) {
      LobbyEvent e;
      e.kind = LobbyEvent::Kind::Lost;
      e.key = it->first;
      Emit(std::move(e));
      it = owned_.erase(it);
    } else {
      ++it;
    }
  }
  // Eval drops the connection when it fails. With owned_ empty, the loop above would not have
  // noticed that a release broke it.
  if (!commandsConnection_) {
    error = "the connection broke";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> values;
  if (!ReadAll(kLobbyKeyPrefix, values, error)) return false;
  LobbyEvent snapshot;
  snapshot.kind = LobbyEvent::Kind::Snapshot;
  for (auto& [key, value] : values) {
    auto record = DecodeLobbyValue(value);
    // Own rooms are left out, because the directory takes everything in a snapshot for another
    // process's.
    if (record && record->serverId != settings_.serverId) snapshot.snapshot.emplace_back(key, *record);
  }
  values.clear();
  if (!ReadAll(kServerKeyPrefix, values, error)) return false;
  LobbyEvent servers;
  servers.kind = LobbyEvent::Kind::ServerSnapshot;
  for (auto& [key, value] : values) {
    auto record = DecodeServerValue(value);
    if (record && record->serverId != settings_.serverId) servers.servers.emplace_back(key, *record);
  }
  Emit(std::move(snapshot));
  Emit(std::move(servers));
  return true;
}

// Walks the keyspace until SCAN hands back cursor 0. SCAN may return a key twice, which does no
// harm, as the directory keeps one entry for each key.
bool RedisLobbyWorker::ReadAll(std::string_view prefix, std::vector<std::pair<std::string, std::string>>& out,
                               std::string& error) {
  std::string cursor = "0";
  do {
    RedisReplyPtr scan = commandsConnection_->Command(
        {"SCAN", cursor, "MATCH", std::string(prefix) + "*", "COUNT", std::to_string(kScanBatch)}, &error);
    if (!scan) return false;
    if (scan->type != REDIS_REPLY_ARRAY || scan->elements != 2) {
      error = "SCAN answered " + std::string(server::ReplyText(scan.get()));
      return false;
    }
    cursor = std::string(server::ReplyText(scan->element[0]));
    const redisReply* keys = scan->element[1];
    // An empty batch does not end the walk: continue in a do loop goes to the cursor test.
    if (keys->elements == 0) continue;
    std::vector<std::string> mget{"MGET"};
    for (size_t i = 0; i < keys->elements; ++i) mget.emplace_back(server::ReplyText(keys->element[i]));
    RedisReplyPtr values = commandsConnection_->Command(mget, &error);
    if (!values) return false;
    if (values->type != REDIS_REPLY_ARRAY) continue;
    // mget[0] is the command itself, so value i belongs to mget[i + 1]. A key that expired between
    // SCAN and MGET comes back as nil and is skipped.
    for (size_t i = 0; i < values->elements && i + 1 < mget.size(); ++i)
      if (values->element[i]->type == REDIS_REPLY_STRING)
        out.emplace_back(mget[i + 1], std::string(server::ReplyText(values->element[i])));
  } while (cursor != "0");
  return true;
}

bool RedisLobbyWorker::LoadScripts(std::string& error) {
  // Scripts go by their digest from here on, so that a refresh of many rooms sends little.
  shas_.clear();
  for (const char* script : {kPutScript, kRefreshScript, kTouchScript, kReleaseScript}) {
    RedisReplyPtr reply = commandsConnection_->Command({"SCRIPT", "LOAD", script}, &error);
    if (!reply) return false;
    // A script without a digest here is still usable, since ScriptCall then sends its full text.
    if (reply->type == REDIS_REPLY_STRING) shas_[script] = std::string(server::ReplyText(reply.get()));
  }
  return true;
}

// The 1 tells Redis that one key follows, so the first element becomes KEYS[1] and the rest
// ARGV[1] onwards.
std::vector<std::string> RedisLobbyWorker::ScriptCall(const char* script,
                                                      std::vector<std::string> keysAndArgs) const {
  auto sha = shas_.find(script);
  std::vector<std::string> args;
  if (sha != shas_.end()) {
    args = {"EVALSHA", sha->second, "1"};
  } else {
    args = {"EVAL", script, "1"};
  }
  for (std::string& a : keysAndArgs) args.push_back(std::move(a));
  return args;
}

// Null means there is no connection, and after a break Disconnect has already run. An error reply
// is logged and returned, and IntegerOf turns it into -1. NOSCRIPT means that nothing was
// executed, so sending the call again cannot apply it twice; the first call copies the arguments
// because the second needs them.
RedisReplyPtr RedisLobbyWorker::Eval(const char* script, std::vector<std::string> keysAndArgs) {
  if (!commandsConnection_) return nullptr;
  std::string error;
  RedisReplyPtr reply = commandsConnection_->Command(ScriptCall(script, keysAndArgs), &error);
  if (reply && server::IsErrorReply(reply.get()) && server::ReplyText(reply.get()).starts_with("NOSCRIPT")) {
    shas_.erase(script);  // Redis lost its scripts (SCRIPT FLUSH): the text goes along again
    reply = commandsConnection_->Command(ScriptCall(script, std::move(keysAndArgs)), &error);
  }
  if (!reply) {
    Disconnect(error);
    return nullptr;
  }
  if (server::IsErrorReply(reply.get()))
    Log("rooms: Redis refused a lobby script: " + std::string(server::ReplyText(reply.get())));
  return reply;
}

void RedisLobbyWorker::Execute(LobbyCommand& command) {
  switch (command.kind) {
    case LobbyCommand::Kind::Claim: {
      LobbyEvent answer;
      answer.kind = LobbyEvent::Kind::ClaimAnswer;
      answer.ticket = command.ticket;
      answer.key = command.key;
      // Stands unless the script answers 1 or 0, so a missing connection, a break and a script
      // error all still give the claim an answer.
      answer.outcome = ClaimOutcome::Unavailable;
      if (connected_) {
        RedisReplyPtr reply =
            Eval(kPutScript, {command.key, ownerPrefix_, command.value, std::to_string(settings_.expiryMs),
                              std::string(kLobbyChannel), LobbyPutMessage(command.key, command.value)});
        long long result = IntegerOf(reply.get());
        if (result == 1) {
          answer.outcome = ClaimOutcome::Claimed;
          // From here on RefreshAll keeps the key alive, and Put commands for it are accepted.
          owned_[command.key] = command.value;
          releaseLater_.erase(command.key);
        } else if (result == 0) {
          answer.outcome = ClaimOutcome::Taken;
        }
      }
      Emit(std::move(answer));
      return;
    }
    case LobbyCommand::Kind::Put: {
      auto it = owned_.find(command.key);
      if (it == owned_.end()) return;  // its claim failed or was lost
      it->second = command.value;
      if (!connected_) return;  // written again when Redis is back
      RedisReplyPtr reply =
          Eval(kPutScript, {command.key, ownerPrefix_, command.value, std::to_string(settings_.expiryMs),
                            std::string(kLobbyChannel), LobbyPutMessage(command.key, command.value)});
      // Lost makes the directory forget the name too, so its later Publish calls stop before they
      // reach this thread.
      if (IntegerOf(reply.get()) == 0) {
        owned_.erase(command.key);
        LobbyEvent e;
        e.kind = LobbyEvent::Kind::Lost;
        e.key = command.key;
        Emit(std::move(e));
      }
      return;
    }
    case LobbyCommand::Kind::Own: {
      // Recorded without waiting for Redis, unlike a claimed room, because no other process
      // competes for this key.
      owned_[command.key] = command.value;
      releaseLater_.erase(command.key);
      if (!connected_) return;  // written when Redis answers
      Eval(kPutScript, {command.key, ownerPrefix_, command.value, std::to_string(settings_.expiryMs),
                        std::string(ChannelOfKey(command.key)), LobbyPutMessage(command.key, command.value)});
      return;
    }
    case LobbyCommand::Kind::Release:
      if (!owned_.erase(command.key)) return;
      // The deletion waits for Resynchronise, which carries it out before it reads the rooms.
      if (!connected_) {
        releaseLater_.insert(command.key);
        return;
      }
      Eval(kReleaseScript, {command.key, ownerPrefix_, std::string(ChannelOfKey(command.key)),
                            LobbyDeleteMessage(command.key, settings_.serverId)});
      return;
  }
}

// Sends a touch for each key without waiting, then reads the answers in the same order, so many
// rooms share about one round trip. Each Append needs its Reply read before any other command goes
// out, or answers would be matched to the wrong keys. That is why expired keys are written again
// only after the loop.
void RedisLobbyWorker::RefreshAll() {
  // With an expiryMs of 10000 the keys are touched every 3333 ms, so one missed round does not yet
  // let them expire.
  nextRefresh_ = Clock::now() + std::chrono::milliseconds(settings_.expiryMs / 3);
  if (owned_.empty()) {
    // A quiet process still finds out that Redis went away.
    std::string error;
    if (!commandsConnection_->Command({"PING"}, &error)) Disconnect(error);
    return;
  }
  // Copies of the keys, because the answers below may erase entries from owned_.
  std::vector<std::string> keys;
  for (const auto& [key, value] : owned_) {
    commandsConnection_->Append(
        ScriptCall(kTouchScript, {key, ownerPrefix_, std::to_string(settings_.expiryMs)}));
    keys.push_back(key);
  }
  std::vector<std::string> gone;
  for (const std::string& key : keys) {
    std::string error;
    RedisReplyPtr reply = commandsConnection_->Reply(&error);
    if (!reply) return Disconnect(error);
    long long result = IntegerOf(reply.get());
    if (result == 0) {
      owned_.erase(key);
      LobbyEvent e;
      e.kind = LobbyEvent::Kind::Lost;
      e.key = key;
      Emit(std::move(e));
    } else if (result != 1) {
      gone.push_back(key);  // expired meanwhile (or the script was unknown): written again in full
    }
  }
  for (const std::string& key : gone) {
    auto it = owned_.find(key);
    // RefreshOne can lose the connection; the keys still left are then restored by Resynchronise.
    if (it != owned_.end() && connected_) RefreshOne(it->first, it->second);
  }
}

// Besides restoring the key, the script tells its channel, so processes that dropped the entry on
// the expiry notice list it again.
void RedisLobbyWorker::RefreshOne(const std::string& key, const std::string& value) {
  Eval(kRefreshScript, {key, ownerPrefix_, value, std::to_string(settings_.expiryMs),
                        std::string(ChannelOfKey(key)), LobbyPutMessage(key, value)});
}

void RedisLobbyWorker::ReadSubscription() {
  std::string error;
  if (!subscription_->ReadArrived(&error)) return Disconnect(error);
  // Tested on each pass, because handling a message can end in RefreshOne and Disconnect, which
  // resets subscription_.
  while (subscription_) {
    RedisReplyPtr reply = subscription_->NextArrived(&error);
    if (!reply) {
      // No reply on an unbroken connection means that no further message is complete yet; the next
      // poll continues from there.
      if (subscription_->broken()) Disconnect(error);
      return;
    }
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) continue;
    if (server::ReplyText(reply->element[0]) != "message") continue;
    OnChannelMessage(server::ReplyText(reply->element[1]), server::ReplyText(reply->element[2]));
  }
}

// Handles both kinds of message: an expiry notice from Redis, whose payload is just the key, and a
// put or del published by a process. Channels and operations it does not know are ignored.
void RedisLobbyWorker::OnChannelMessage(std::string_view channel, std::string_view payload) {
  if (channel == expiredChannel_) {
    bool isServer = payload.starts_with(kServerKeyPrefix);
    if (!isServer && !payload.starts_with(kLobbyKeyPrefix)) return;
    std::string key(payload);
    // One of ours missed its refresh (a stall, or Redis was out of reach): it goes straight back.
    if (auto it = owned_.find(key); it != owned_.end()) return RefreshOne(it->first, it->second);
    // A process that died announces nothing, so this notice is what takes its rooms and its server
    // entry out of the lists.
    LobbyEvent e;
    e.kind = isServer ? LobbyEvent::Kind::ServerRemoved : LobbyEvent::Kind::Removed;
    e.key = std::move(key);
    return Emit(std::move(e));
  }
  if (channel != kLobbyChannel && channel != kServerChannel) return;
  bool isServer = channel == kServerChannel;
  // Splits at the first two newlines only. In a put the rest is the id, a third newline and the
  // JSON, which the decoder separates; in a del the rest is the bare id.
  size_t first = payload.find('\n');
  size_t second = first == std::string_view::npos ? first : payload.find('\n', first + 1);
  if (second == std::string_view::npos) return;
  std::string_view op = payload.substr(0, first);
  std::string key(payload.substr(first + 1, second - first - 1));
  std::string_view rest = payload.substr(second + 1);
  if (op == "put" && isServer) {
    auto record = DecodeServerValue(rest);
    if (!record) return Log("rooms: dropped a malformed server entry for " + key);
    // Redis delivers a process's own messages back to it, and without this test it would list
    // itself as another server.
    if (record->serverId == settings_.serverId) return;
    LobbyEvent e;
    e.kind = LobbyEvent::Kind::ServerPut;
    e.key = std::move(key);
    e.server = std::move(*record);
    Emit(std::move(e));
  } else if (op == "put") {
    auto record = DecodeLobbyValue(rest);
    if (!record) return Log("rooms: dropped a malformed lobby entry for " + key);
    // The same echo test for rooms: an own room must not enter the directory as a remote one.
    if (record->serverId == settings_.serverId) return;
    LobbyEvent e;
    e.kind = LobbyEvent::Kind::Put;
    e.key = std::move(key);
    e.record = std::move(*record);
    Emit(std::move(e));
  } else if (op == "del" && rest != settings_.serverId) {
    LobbyEvent e;
    e.kind = isServer ? LobbyEvent::Kind::ServerRemoved : LobbyEvent::Kind::Removed;
    e.key = std::move(key);
    Emit(std::move(e));
  }
}

// Frees the names at once on shutdown instead of after the expiry. It is pipelined like
// RefreshAll, and if the connection breaks midway, the keys that remain lapse by themselves.
void RedisLobbyWorker::ReleaseAll() {
  for (const auto& [key, value] : owned_) {
    commandsConnection_->Append(ScriptCall(kReleaseScript, {key, ownerPrefix_, std::string(ChannelOfKey(key)),
                                                            LobbyDeleteMessage(key, settings_.serverId)}));
  }
  for (size_t i = 0; i < owned_.size(); ++i)
    if (!commandsConnection_->Reply()) break;
  owned_.clear();
}

}  // namespace rooms

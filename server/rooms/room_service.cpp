/*
 * Runs the rooms of one server shard: it turns each peer's raw messages into changes of sessions,
 * lobbies and rooms, and sends encoded replies through the outbox. OnConnect must come first for a
 * peer; OnReceive then rate-limits, decodes and checks each message before Handle passes it to its
 * handler. Sessions, rooms and realms point at one another, so teardown runs through RemoveSession
 * and LeaveCurrentRoom in a fixed order. Room names are claimed first among this process's shards,
 * then across the cluster, where the answer may come later. Once stopping, the service takes
 * nobody new into its rooms and points creators to other processes.
 */
#include "server/rooms/room_service.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "base/secret_text.h"
#include "protocol/overloaded.h"
#include "protocol/room_codec.h"
#include "server/accounts/identity_token.h"
#include "server/leaderboard/room_result.h"
#include "server/rooms/in_process_lobby_directory.h"

namespace rooms {

namespace {

// Account names compare without regard to ASCII case, as the account service compares them.
bool SameName(std::string_view a, std::string_view b) {
  // The size test must come first, because std::equal reads as many characters from b as a has.
  // The casts matter too: tolower is undefined for a negative char, which bytes above 127 can be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

namespace {

// Reserved property name: OnCreateRoom and OnSetProperties refuse any property map that contains
// it.
constexpr const char* kPasswordKey = "password";

bool SameSecret(std::string_view a, std::string_view b) {
  // Length leaks, the contents do not.
  if (a.size() != b.size()) return false;
  // Differences are gathered over the whole text with no early exit, so the time taken does not
  // show where the first mismatch lies. For example 'a' ^ 'b' is 3, and once a bit is set in diff
  // no later equal pair can clear it.
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool IsClientMessage(const Message& m) {
  return IsClientMessageType(TypeOf(m));
}

// Measures the wire form by encoding a whole SetRoomProperties message, so the result includes
// that message's own overhead as well as the keys and values. Creation and later changes are held
// to kMaxPropertyBytes by this same measure.
size_t EncodedSize(const Properties& p) {
  return Encode(Message{SetRoomProperties{p}}).size();
}

// Maps the reason sent to the client onto the coarser kind used in logs and metrics. The reasons
// that break out of the switch share the kind Refused.
DisconnectKind KindOf(DisconnectReason reason) {
  switch (reason) {
    case DisconnectReason::ProtocolVersion:
      return DisconnectKind::ProtocolVersion;
    case DisconnectReason::Misbehaving:
      return DisconnectKind::Misbehaving;
    case DisconnectReason::ShuttingDown:
      return DisconnectKind::Shutdown;
    case DisconnectReason::Goodbye:
      return DisconnectKind::Left;
    case DisconnectReason::MessageTooLarge:
    case DisconnectReason::ServerFull:
    case DisconnectReason::Refused:
      break;
  }
  return DisconnectKind::Refused;
}

// Names for the log only. Requests without a case here, such as SetPlayerName or SetRoomPassword,
// are logged as "Other" when they are refused.
const char* MessageTypeName(MessageType type) {
  switch (type) {
    case MessageType::Hello:
      return "Hello";
    case MessageType::JoinLobby:
      return "JoinLobby";
    case MessageType::CreateRoom:
      return "CreateRoom";
    case MessageType::JoinRoom:
      return "JoinRoom";
    case MessageType::SetRoomProperties:
      return "SetRoomProperties";
    case MessageType::Instantiate:
      return "Instantiate";
    case MessageType::DestroyObject:
      return "DestroyObject";
    default:
      return "Other";
  }
}

}  // namespace

// The shard directory is read from options_ and not from the parameter, which has been moved from
// by then. What the options leave out is filled in below, so the other methods can use directory_,
// shards_ and metrics_ without null checks.
RoomService::RoomService(RoomServiceOptions options, RoomOutbox& outbox,
                         std::unique_ptr<LobbyDirectory> directory)
    : options_(std::move(options)),
      outbox_(outbox),
      shards_(options_.directory),
      directory_(std::move(directory)) {
  if (!directory_) directory_ = std::make_unique<InProcessLobbyDirectory>();
  options_.maxPlayersPerRoom = std::clamp<uint8_t>(options_.maxPlayersPerRoom, 1, kMaxRoomPlayers);
  // Without a shared shard directory the service makes its own with a single shard. The shard
  // number is then forced to 0, the only index such a directory has. ownDirectory_ keeps it alive;
  // shards_ merely points to it.
  if (!shards_) {
    ownDirectory_ = std::make_unique<RoomDirectory>(1, options_.maxRooms);
    shards_ = ownDirectory_.get();
    options_.shard = 0;
  }
  metrics_ = options_.metrics;
  if (!metrics_) {
    ownMetrics_ = std::make_unique<RoomMetrics>();
    metrics_ = ownMetrics_.get();
  }
}

RoomService::~RoomService() = default;

// Counts opened rooms only. A room whose cluster claim is still pending sits in pendingRooms_ and
// is not included.
size_t RoomService::RoomCount() const {
  size_t n = 0;
  for (const auto& [key, realm] : realms_) n += realm->rooms.size();
  return n;
}

// A configured sink gets the finished line, formatted in the current log format; otherwise the
// event goes to the server's common log.
void RoomService::Log(base::LogLevel level, std::string_view event,
                      std::initializer_list<base::LogField> fields) {
  if (options_.log) {
    options_.log(base::FormatLogLine(server::CurrentLogFormat(), level, event, fields));
  } else {
    server::LogEvent(level, event, fields);
  }
}

void RoomService::OnConnect(PeerId peer, std::string address, double nowSeconds) {
  auto s = std::make_unique<Session>();
  s->id = peer;
  s->address = std::move(address);
  // A new session starts with a full bucket, so a client may send a burst right after connecting.
  s->tokens = options_.messageBurst;
  s->lastRefill = nowSeconds;
  metrics_->Connected();
  Log(base::LogLevel::Info, "peer_connected", {{"peer", peer}, {"address", s->address}});
  sessions_[peer] = std::move(s);
}

// Does nothing for a peer that Kick has already removed, so a kicked peer is neither logged nor
// counted a second time.
void RoomService::OnDisconnect(PeerId peer, DisconnectKind kind) {
  if (!sessions_.count(peer)) return;
  Log(base::LogLevel::Info, "peer_disconnected", {{"peer", peer}, {"reason", DisconnectKindName(kind)}});
  RemoveSession(peer, kind);
}

// The order matters: a room's member list holds pointers to sessions and a lobby holds their ids,
// so both must let go before the session is destroyed. A room claim still pending is left alone;
// OnClaimAnswered finds the creator gone and gives the name back.
void RoomService::RemoveSession(PeerId peer, DisconnectKind kind) {
  auto it = sessions_.find(peer);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  if (s.room) LeaveCurrentRoom(s, false);
  if (s.realm) s.realm->lobby.erase(s.id);
  sessions_.erase(it);
  metrics_->Disconnected(kind);
}

// Checks run from cheap to costly: rate, size, version, decoding, direction, greeting. Strike and
// Kick may destroy the session, so every failing branch returns at once without touching s again.
void RoomService::OnReceive(PeerId peer, std::span<const uint8_t> bytes, double nowSeconds) {
  auto it = sessions_.find(peer);
  if (it == sessions_.end()) return;  // kicked, its last packets still arriving
  Session& s = *it->second;
  ++stats_.messagesIn;
  now_ = nowSeconds;
  metrics_->Received();

  // Token bucket: time since the last message earns tokens, up to messageBurst. With 20 messages a
  // second and a burst of 40, an empty bucket holds 10 after half a second and is full after two.
  // A message that finds less than one token is struck and takes none.
  s.tokens =
      std::min(options_.messageBurst, s.tokens + (nowSeconds - s.lastRefill) * options_.messagesPerSecond);
  s.lastRefill = nowSeconds;
  if (s.tokens < 1)
    return Strike(
        s, StrikeReason::Flood,
        "sends faster than " + std::to_string(int(options_.messagesPerSecond)) + " messages a second");
  s.tokens -= 1;

  if (bytes.size() > kMaxClientMessageBytes)
    return OnMessageTooLarge(peer, bytes.size() >= 2 ? bytes[1] : 0, bytes.size());
  // Byte 0 is the protocol version and byte 1 the message type. They are read before Decode so
  // that a client of another version is told of the mismatch instead of collecting a strike for a
  // malformed message.
  if (!s.greeted && bytes.size() >= 2 && bytes[0] != kProtocolVersion &&
      bytes[1] == static_cast<uint8_t>(MessageType::Hello)) {
    // An older or newer client: tell it plainly rather than counting it as noise.
    Refused r{MessageType::Hello, ErrorCode::ProtocolVersion, ErrorMessage(ErrorCode::ProtocolVersion)};
    SendTo(s, r);
    return Kick(s, DisconnectReason::ProtocolVersion, "speaks protocol version " + std::to_string(bytes[0]));
  }
  DecodeResult decoded = Decode(bytes);
  if (!decoded.ok && !s.greeted && bytes.size() >= 2 &&
      bytes[1] == static_cast<uint8_t>(MessageType::Hello)) {
    // A Hello the client cannot fix by sending again: say why, then part.
    bool longVersion = bytes.size() >= 4 && (bytes[2] | (bytes[3] << 8)) > int(kMaxGameVersionBytes);
    Refuse(s, MessageType::Hello, longVersion ? ErrorCode::InvalidGameVersion : ErrorCode::BadRequest);
    return Kick(s, DisconnectReason::Refused, "sent a hello that does not decode: " + decoded.error);
  }
  if (!decoded.ok) return Strike(s, StrikeReason::Malformed, decoded.error);
  if (!IsClientMessage(decoded.message))
    return Strike(s, StrikeReason::ServerMessage, "sent a server message");
  bool isHello = std::holds_alternative<Hello>(decoded.message);
  // Equality catches both wrong cases at once: greeted and a hello again, or not greeted and
  // something else. Past this line a message other than Hello has a greeted session behind it, so
  // the handlers may use s.realm without a null check.
  if (s.greeted == isHello)
    return isHello ? Strike(s, StrikeReason::HelloTwice, "said hello twice")
                   : Strike(s, StrikeReason::NoHello, "did not say hello first");
  Handle(s, decoded.message);
}

// One oversized message ends the connection whatever the strike count is, though metrics record it
// as a strike. The refusal goes out before Kick, since Kick destroys the session.
void RoomService::OnMessageTooLarge(PeerId peer, uint8_t type, size_t bytes) {
  auto it = sessions_.find(peer);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  metrics_->Struck(StrikeReason::Oversize);
  Refuse(s, static_cast<MessageType>(type), ErrorCode::MessageTooLarge);
  Kick(s, DisconnectReason::MessageTooLarge,
       "sent a message of " + std::to_string(bytes) + " bytes, over " +
           std::to_string(kMaxClientMessageBytes));
}

// Brings changes made by the process's other shards to this shard's lobbies. It also moves now_
// forward, so time-based decisions keep up while no messages arrive.
void RoomService::Pump(double nowSeconds) {
  now_ = nowSeconds;
  for (LobbyChange& change : shards_->TakeChanges(options_.shard)) {
    auto it = realms_.find({change.realm.region, change.realm.gameVersion});
    if (it == realms_.end() || it->second->lobby.empty()) continue;
    if (stopping_) continue;  // this process's rooms are no longer offered
    SendToLobby(*it->second, change.info, change.seq);
  }
}

// Picks the handler by the type held in the variant. Handlers take the message by reference and
// may move strings and properties out of it, so its contents must not be relied on afterwards.
void RoomService::Handle(Session& s, Message& m) {
  auto handlers = protocol::Overloaded{
      [&](Hello& hello) { OnHello(s, hello); },
      [&](JoinLobby&) { OnJoinLobby(s); },
      [&](LeaveLobby&) {
        if (!s.inLobby) return Drop(s, DropReason::NotInLobby, "left a lobby it was not in");
        s.inLobby = false;
        s.realm->lobby.erase(s.id);
        SendTo(s, LobbyLeft{});
      },
      [&](SetPlayerName& rename) {
        if (s.nameFromTicket) {  // the account's name stays; asking for it again is no change
          if (!SameName(rename.name, s.name)) Refuse(s, MessageType::SetPlayerName, ErrorCode::NotAllowed);
          return;
        }
        s.name = rename.name;
        // The new name goes to the whole room, the sender included, which serves as the
        // confirmation. Outside a room the change is silent.
        if (s.room) SendToRoom(*s.room, PlayerRenamed{{s.actor, s.name}});
      },
      [&](CreateRoom& create) { OnCreateRoom(s, create); },
      [&](JoinRoom& join) { OnJoinRoom(s, join); },
      [&](LeaveRoom&) {
        if (!s.room) return Drop(s, DropReason::NotInRoom, "left a room it was not in");
        LeaveCurrentRoom(s, true);
        // Draining: a player whose game is over has nothing left to do here, unless its next room
        // can be made on another process of the cluster.
        if (stopping_ && !SendsNewRoomsElsewhere()) outbox_.Disconnect(s.id, DisconnectReason::ShuttingDown);
      },
      [&](SetRoomProperties& props) { OnSetProperties(s, props); },
      [&](SetRoomPassword& password) { OnSetPassword(s, password); },
      [&](RemoteCall& call) { OnRemoteCall(s, call); },
      [&](Instantiate& inst) { OnInstantiate(s, inst); },
      [&](DestroyObject& destroy) { OnDestroy(s, destroy); },
      [](ServerToClient auto&) {},  // OnReceive struck these already
  };
  std::visit(handlers, m);
}

// Admits a client or parts with it: a failed check sends a refusal and then kicks, after which s
// no longer exists. The session's fields are filled in only after the checks, and greeted is what
// opens the other handlers to the client.
void RoomService::OnHello(Session& s, Hello& m) {
  if (m.gameVersion.empty()) {
    Refuse(s, MessageType::Hello, ErrorCode::InvalidGameVersion);
    return Kick(s, DisconnectReason::Refused, "gave no game version");
  }
  if (!IsKnownRegion(m.region)) {
    Refuse(s, MessageType::Hello, ErrorCode::UnknownRegion);
    return Kick(s, DisconnectReason::Refused, "asked for unknown region " + std::to_string(m.region));
  }
  // A ticket that is given is always checked, even where unticketed clients are allowed. Only a
  // client without a ticket, on a server that allows this, skips the block and keeps the name it
  // asked for.
  if (!m.sessionTicket.empty() || !options_.allowUnticketed) {
    std::optional<server::IdentityClaims> account;
    // Without a ticket key account stays empty, so a ticket that is presented is refused rather
    // than taken on trust.
    if (!options_.ticketKey.empty())
      account = server::VerifySignedToken(options_.ticketKey, server::kSessionTicketKind, m.sessionTicket,
                                          UnixSeconds());
    // The first failing test decides the reason, and the order is needed: account is dereferenced
    // only after the test that it exists. An empty player name is accepted, since the account
    // supplies one.
    const char* why = m.sessionTicket.empty() ? "gave no session ticket"
                      : !account              ? "gave a session ticket that does not check out"
                      : options_.endedTickets && options_.endedTickets->Contains(
                                                     base::SecretDigest(m.sessionTicket), UnixSeconds())
                          ? "gave the session ticket of a session that has ended"
                      : !m.playerName.empty() && !SameName(m.playerName, account->displayName)
                          ? "gave another player's session ticket"
                          : nullptr;
    if (why) {
      Refuse(s, MessageType::Hello, ErrorCode::InvalidTicket);
      return Kick(s, DisconnectReason::Refused, why);
    }
    // The account's spelling wins: a client that says "ANNA" with a ticket for "Anna" is known as
    // "Anna". nameFromTicket then makes later renames fail.
    m.playerName = account->displayName;
    s.nameFromTicket = true;
    s.accountId = account->playerId;
  }
  s.greeted = true;
  s.region = m.region;
  s.gameVersion = m.gameVersion;
  s.name = m.playerName;
  s.realm = &RealmOf(s.region, s.gameVersion);
  // The challenge is stored before it is sent, because sealed passwords from this session are
  // opened with it in OnCreateRoom, OnJoinRoom and OnSetPassword.
  s.challenge = NewChallenge();
  SendTo(s, Welcome{s.region, s.gameVersion, roomKey_.publicKey(), s.challenge});
}

int64_t RoomService::UnixSeconds() const {
  if (options_.unixSeconds) return options_.unixSeconds();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Finds the realm of a region and game version, creating it on first use. Each Realm has its own
// heap allocation, so the pointers kept in sessions and rooms stay good when realms_ grows.
RoomService::Realm& RoomService::RealmOf(uint8_t region, const std::string& gameVersion) {
  auto& realm = realms_[{region, gameVersion}];
  if (!realm) {
    realm = std::make_unique<Realm>();
    realm->key = {region, gameVersion};
  }
  return *realm;
}

// The public view of a room: it says whether a password is set but never carries the password. The
// cast loses nothing, because OnJoinRoom keeps the member count within maxPlayers, itself a
// uint8_t.
RoomInfo RoomService::InfoOf(const Room& room) const {
  return RoomInfo{room.name,
                  static_cast<uint8_t>(room.members.size()),
                  room.maxPlayers,
                  room.isOpen,
                  !room.password.empty(),
                  false};
}

ListedRoom RoomService::ListingOf(const Room& room) const {
  return ListedRoom{InfoOf(room), room.isVisible, options_.publicHost, room.port};
}

// Joining again while already in the lobby is harmless: the id is in the set already, and the
// client simply gets a fresh listing. A player in a room, or waiting for one to be created, is
// refused.
void RoomService::OnJoinLobby(Session& s) {
  if (s.room || s.creating) return Refuse(s, MessageType::JoinLobby, ErrorCode::AlreadyInRoom);
  s.inLobby = true;
  s.realm->lobby.insert(s.id);
  SendTo(s, LobbyJoined{});
  SendLobbyListing(s);
}

void RoomService::SendLobbyListing(Session& s) {
  // Pages keep every message under the size limit: the first replaces the client's list, and
  // every page but the last says that more follow.
  std::vector<RoomInfo> rooms = shards_->Listing(s.realm->key, s.lobbySeq);
  if (stopping_) rooms.clear();  // draining: only the rooms of processes that stay are offered
  // Rooms of the other processes of a cluster. This process's other shards are among them too,
  // under names of their own, and are listed already.
  directory_->ForEachRemote(s.realm->key, [&](const ListedRoom& remote) {
    if (remote.isVisible && !OfThisProcess(remote) && !shards_->ShardOf(s.realm->key, remote.info.name))
      rooms.push_back(remote.info);
  });
  size_t at = 0;
  // The body runs at least once, so an empty lobby still sends one page, which clears the client's
  // list. With 120 rooms and pages of 50 the ranges are 0-50, 50-100 and 100-120, and only the
  // last says that nothing follows.
  do {
    size_t end = std::min(rooms.size(), at + kRoomListPageItems);
    RoomList page{at == 0, end < rooms.size(), {rooms.begin() + long(at), rooms.begin() + long(end)}};
    SendTo(s, page);
    at = end;
  } while (at < rooms.size());
}

// Announces a changed or closed room to the shard directory, the cluster directory and this
// shard's lobby, in that order, as the lobby message needs the number Publish returns. A hidden
// room is published to both directories too, since its name must stay taken; only the lobby
// message is skipped. With removed set, the name is given back.
void RoomService::SendLobbyUpdate(Realm& realm, const Room& room, bool removed) {
  RoomInfo info = InfoOf(room);
  info.removed = removed;
  uint64_t seq = shards_->Publish(options_.shard, realm.key, info, room.isVisible);
  if (removed) {
    directory_->Release(realm.key, room.name);
  } else {
    directory_->Publish(realm.key, ListingOf(room));
  }
  if (room.isVisible && !stopping_) SendToLobby(realm, info, seq);
}

void RoomService::SendToLobby(Realm& realm, const RoomInfo& info, uint64_t seq) {
  if (realm.lobby.empty()) return;
  // scratch_ is a recipient buffer shared with SendToRoom, so neither may be entered between
  // filling it and the Send that reads it.
  scratch_.clear();
  for (PeerId id : realm.lobby) {
    // A member whose listing came after this change has it already.
    auto it = sessions_.find(id);
    // A member whose listing carries number 7 is skipped for change 7 and gets change 8.
    if (it != sessions_.end() && it->second->lobbySeq < seq) scratch_.push_back(id);
  }
  if (scratch_.empty()) return;
  // Marked as not the first page, so the client updates its list instead of replacing it. It is
  // encoded once for all recipients.
  std::vector<uint8_t> bytes = Encode(RoomList{false, false, {info}});
  stats_.messagesOut += scratch_.size();
  metrics_->CopiesSent(scratch_.size());
  outbox_.Send(scratch_, bytes);
}

// Redirects to another shard of this process: the host is the same and only the port differs. The
// client has to repeat its request there.
void RoomService::SendElsewhere(Session& s, MessageType request, const std::string& roomName, int shard) {
  uint16_t port = options_.portOfShard ? options_.portOfShard(shard) : options_.publicPort;
  SendTo(s, RoomServedElsewhere{request, roomName, options_.publicHost, port});
}

// Checks the request, claims the name twice and opens the room at once or when the cluster
// answers. Checks that need no claim come first, so their refusals have nothing to undo.
void RoomService::OnCreateRoom(Session& s, CreateRoom& m) {
  if (stopping_) {
    // In a cluster the room is made on a process that stays, as if it had been asked there.
    bool mayMove = !s.room && !s.creating && !m.name.empty() && SendsNewRoomsElsewhere();
    const ClusterServer* stays = mayMove ? ServerThatStays() : nullptr;
    if (!stays) return RefuseGoingAway(s, MessageType::CreateRoom);
    metrics_->CreationMoved();
    Log(base::LogLevel::Info, "room_create_moved",
        {{"peer", s.id}, {"room", m.name}, {"host", stays->host}, {"port", stays->port}});
    return SendTo(s, RoomServedElsewhere{MessageType::CreateRoom, m.name, stays->host, stays->port});
  }
  if (s.room || s.creating) return Refuse(s, MessageType::CreateRoom, ErrorCode::AlreadyInRoom);
  if (m.name.empty()) return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidName);
  // Zero asks for the server's own maximum. With a maximum of 8, a request for 0 gives 8, 5 stays
  // 5 and 9 is refused.
  uint8_t maxPlayers = m.maxPlayers == 0 ? options_.maxPlayersPerRoom : m.maxPlayers;
  if (maxPlayers > options_.maxPlayersPerRoom)
    return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidOptions);
  // A password travels only sealed, never as a property.
  if (m.properties.count(kPasswordKey)) return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidOptions);
  // No value means the seal could not be opened with this session's challenge. An opened but empty
  // password means a room without one, which is how InfoOf and OnJoinRoom read it.
  std::optional<std::string> password = roomKey_.Open(m.sealedPassword, s.challenge);
  if (!password) {
    Log(base::LogLevel::Warning, "sealed_password_refused", {{"peer", s.id}, {"address", s.address}});
    return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidOptions);
  }
  if (EncodedSize(m.properties) > kMaxPropertyBytes)
    return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidOptions);
  Realm& realm = *s.realm;
  // First this process's shards: the name must be free among them, and the emptiest may serve it.
  RoomDirectory::ClaimResult claim = shards_->ClaimName(realm.key, m.name, options_.shard, now_);
  switch (claim.claim) {
    case RoomDirectory::Claim::Exists:
      return Refuse(s, MessageType::CreateRoom, ErrorCode::RoomExists);
    case RoomDirectory::Claim::Full:
      return Refuse(s, MessageType::CreateRoom, ErrorCode::TooManyRooms);
    case RoomDirectory::Claim::Elsewhere:
      return SendElsewhere(s, MessageType::CreateRoom, m.name, claim.shard);
    case RoomDirectory::Claim::Here:
      break;
  }

  auto room = std::make_unique<Room>();
  // The name is copied, not moved, because m.name is still needed to release the claim if the
  // cluster refuses.
  room->name = m.name;
  room->realm = &realm;
  room->port = options_.portForNewRoom ? options_.portForNewRoom() : options_.publicPort;
  room->maxPlayers = maxPlayers;
  room->isVisible = m.isVisible;
  room->isOpen = m.isOpen;
  room->password = std::move(*password);
  room->properties = std::move(m.properties);

  // The name must be free across the cluster too; alone, the directory says so at once.
  ListedRoom listing = ListingOf(*room);
  listing.info.playerCount = 1;  // as it will be once the creator is in
  // The ticket ties a later answer to this request, since the session may be gone by then.
  uint64_t ticket = nextTicket_++;
  switch (directory_->Claim(realm.key, listing, ticket)) {
    case ClaimOutcome::Claimed:
      return OpenRoom(s, std::move(room));
    case ClaimOutcome::Taken:
      ReleaseShardClaim(realm, m.name);
      return Refuse(s, MessageType::CreateRoom, ErrorCode::RoomExists);
    case ClaimOutcome::Unavailable:
      ReleaseShardClaim(realm, m.name);
      return Refuse(s, MessageType::CreateRoom, ErrorCode::LobbyUnavailable);
    case ClaimOutcome::Pending:
      // While creating is set, the session cannot join a lobby, join a room or start another
      // creation. The name is noted in claiming before the room is moved away, as it is read
      // through that pointer.
      s.creating = true;
      realm.claiming.insert(room->name);
      pendingRooms_[ticket] = PendingRoom{s.id, std::move(room)};
      return;
  }
}

// Needs both name claims to be held. The reference is taken before the pointer moves into the map;
// the room itself stays where it is on the heap, so r remains valid. Enter then adds the creator
// and publishes the room.
void RoomService::OpenRoom(Session& s, std::unique_ptr<Room> room) {
  Room& r = *room;
  r.realm->rooms.emplace(r.name, std::move(room));
  metrics_->RoomOpened(r.realm->key.region);
  Log(base::LogLevel::Info, "room_created",
      {{"room", r.name},
       {"region", RegionName(r.realm->key.region)},
       {"peer", s.id},
       {"max_players", int(r.maxPlayers)},
       {"visible", r.isVisible},
       {"has_password", !r.password.empty()}});
  Enter(s, r, true);
}

// Finishes a creation that OnCreateRoom left pending. An unknown ticket is ignored, and the entry
// is removed before anything else happens, so a second answer to the same ticket has no effect.
void RoomService::OnClaimAnswered(uint64_t ticket, ClaimOutcome outcome) {
  auto it = pendingRooms_.find(ticket);
  if (it == pendingRooms_.end()) return;
  PendingRoom pending = std::move(it->second);
  pendingRooms_.erase(it);
  Realm& realm = *pending.room->realm;
  realm.claiming.erase(pending.room->name);
  auto creator = sessions_.find(pending.creator);
  Session* s = creator == sessions_.end() ? nullptr : creator->second.get();
  if (s) s->creating = false;
  if (outcome == ClaimOutcome::Claimed) {
    // The realm is compared as well, so the room opens only for a session that belongs to the
    // realm in which the name was claimed.
    if (s && s->realm == &realm) return OpenRoom(*s, std::move(pending.room));
    directory_->Release(realm.key, pending.room->name);  // the creator left while it was claimed
  }
  ReleaseShardClaim(realm, pending.room->name);
  // No refusal is sent when there is nobody to tell, or when the claim succeeded but the session
  // it was meant for no longer fits.
  if (!s || outcome == ClaimOutcome::Claimed) return;
  Refuse(*s, MessageType::CreateRoom,
         outcome == ClaimOutcome::Taken ? ErrorCode::RoomExists : ErrorCode::LobbyUnavailable);
}

// Gives a name back by publishing a removal that carries nothing but the name. It is for rooms
// that never opened; an opened room gives its name back through SendLobbyUpdate.
void RoomService::ReleaseShardClaim(Realm& realm, const std::string& name) {
  RoomInfo gone;
  gone.name = name;
  gone.removed = true;
  shards_->Publish(options_.shard, realm.key, gone, false);
}

bool RoomService::OfThisProcess(const std::string& host, uint16_t port) const {
  return host == options_.lobbyHost &&
         std::find(options_.lobbyPorts.begin(), options_.lobbyPorts.end(), port) != options_.lobbyPorts.end();
}

// True only while draining and while at least one other process of the cluster is not. It has no
// side effects, unlike ServerThatStays, so use it for merely asking.
bool RoomService::SendsNewRoomsElsewhere() const {
  if (!stopping_) return false;
  bool any = false;
  directory_->ForEachServer([&](const ClusterServer& server) {
    any = any || (!server.draining && !OfThisProcess(server.host, server.port));
  });
  return any;
}

// Returns the next process that is not draining, or null if there is none. The result points to
// movedTo_, which the next call overwrites, so callers must use it at once.
const ClusterServer* RoomService::ServerThatStays() {
  std::vector<ClusterServer> staying;
  directory_->ForEachServer([&](const ClusterServer& server) {
    if (!server.draining && !OfThisProcess(server.host, server.port)) staying.push_back(server);
  });
  if (staying.empty()) return nullptr;
  // Taken in turn, so that one drain's creations spread over the processes that stay.
  movedTo_ = staying[nextServer_++ % staying.size()];
  return &movedTo_;
}

void RoomService::OnRemoteRoomChanged(const RealmKey& key, const ListedRoom& room, bool removed) {
  auto it = realms_.find({key.region, key.gameVersion});
  if (it == realms_.end()) return;  // nobody here has been in that realm's lobby
  Realm& realm = *it->second;
  if (!room.isVisible || realm.rooms.count(room.info.name)) return;
  // A room of this process's other shards: their changes come through the shard directory.
  if (OfThisProcess(room) || shards_->ShardOf(key, room.info.name)) return;
  RoomInfo info = room.info;
  info.removed = removed;
  // Remote changes carry no shard sequence number. The largest value passes the lobbySeq
  // comparison in SendToLobby, so no member is skipped as already up to date.
  SendToLobby(realm, info, std::numeric_limits<uint64_t>::max());
}

void RoomService::PollDirectory() {
  directory_->Poll(*this);
}

// Looks for the room in widening circles: this shard, the process's other shards, then the rest of
// the cluster. Only a room found in this shard is entered; elsewhere the client is sent on to the
// right address.
void RoomService::OnJoinRoom(Session& s, JoinRoom& m) {
  // Draining, a room of another process is still joined there; this process's rooms take no one.
  if (stopping_ && (s.realm->rooms.count(m.name) || shards_->ShardOf(s.realm->key, m.name)))
    return RefuseGoingAway(s, MessageType::JoinRoom);
  if (s.room || s.creating) return Refuse(s, MessageType::JoinRoom, ErrorCode::AlreadyInRoom);
  auto it = s.realm->rooms.find(m.name);
  if (it == s.realm->rooms.end()) {
    std::optional<int> shard = shards_->ShardOf(s.realm->key, m.name);
    if (shard && *shard != options_.shard) return SendElsewhere(s, MessageType::JoinRoom, m.name, *shard);
    if (shard) return Refuse(s, MessageType::JoinRoom, ErrorCode::RoomNotFound);  // still being claimed
    const ListedRoom* remote = directory_->FindRemote(s.realm->key, m.name);
    if (stopping_ && (!remote || OfThisProcess(*remote))) return RefuseGoingAway(s, MessageType::JoinRoom);
    if (!remote || OfThisProcess(*remote)) return Refuse(s, MessageType::JoinRoom, ErrorCode::RoomNotFound);
    // Another process serves it: the reply names that server and no actor; the client joins there.
    JoinedRoom redirect;
    redirect.roomName = remote->info.name;
    redirect.host = remote->host;
    redirect.port = remote->port;
    redirect.maxPlayers = remote->info.maxPlayers;
    return SendTo(s, redirect);
  }
  Room& room = *it->second;
  // Actor numbers are never reused in a room; one that ran out of them takes nobody new.
  bool outOfActors = room.nextActor > INT32_MAX / kViewIdsPerActor - 1;
  if (!room.isOpen || outOfActors) return Refuse(s, MessageType::JoinRoom, ErrorCode::RoomClosed);
  if (room.members.size() >= room.maxPlayers) return Refuse(s, MessageType::JoinRoom, ErrorCode::RoomFull);
  std::optional<std::string> given;
  // The sealed password is opened only if the room has one, so whatever is sent to an open room is
  // ignored. A seal that does not open counts as a wrong password.
  if (!room.password.empty()) given = roomKey_.Open(m.sealedPassword, s.challenge);
  if (!room.password.empty() && (!given || !SameSecret(room.password, *given))) {
    Log(base::LogLevel::Warning, "wrong_room_password",
        {{"peer", s.id}, {"address", s.address}, {"room", room.name}});
    return Refuse(s, MessageType::JoinRoom, ErrorCode::WrongPassword);
  }
  Enter(s, room, false);
}

// Puts a session into a room that the caller has already found fit to take it. The newcomer hears
// of the room first, then of its objects, and only then are the others told.
void RoomService::Enter(Session& s, Room& room, bool created) {
  // Leaving the lobby first keeps the newcomer from getting the lobby update about its own arrival
  // at the end.
  if (s.inLobby) {
    s.inLobby = false;
    s.realm->lobby.erase(s.id);
  }
  s.actor = room.nextActor++;
  s.room = &room;
  // Members are appended, so the list stays in order of joining; LeaveCurrentRoom relies on this
  // to choose the next master. It also comes before the reply, whose player list therefore
  // includes the newcomer.
  room.members.push_back({s.actor, &s});
  if (created) room.masterActor = s.actor;
  metrics_->EnteredRoom(room.realm->key.region, created);
  if (!created)
    Log(base::LogLevel::Info, "room_joined",
        {{"room", room.name}, {"peer", s.id}, {"players", room.members.size()}});

  JoinedRoom reply;
  reply.roomName = room.name;
  reply.host = options_.publicHost;
  reply.port = room.port;
  reply.maxPlayers = room.maxPlayers;
  reply.created = created;
  reply.actor = s.actor;
  reply.masterActor = room.masterActor;
  for (const Member& member : room.members) reply.players.push_back({member.actor, member.session->name});
  reply.properties = room.properties;
  SendTo(s, reply);
  // Replays the objects created so far, since earlier Instantiate messages went only to those
  // present then.
  for (const InstantiateEvent& object : room.objects) SendTo(s, object);
  if (!created) SendToRoom(room, PlayerJoined{{s.actor, s.name}}, &s);
  SendLobbyUpdate(*room.realm, room, false);
}

// Requires that s is in a room. The session is detached before anything is sent, so the messages
// to the room reach only those who remain. Objects the leaver created stay in the room, where the
// master may destroy them.
void RoomService::LeaveCurrentRoom(Session& s, bool tellLeaver) {
  Room& room = *s.room;
  std::erase_if(room.members, [&s](const Member& m) { return m.session == &s; });
  s.room = nullptr;
  int32_t actor = std::exchange(s.actor, 0);
  if (tellLeaver) SendTo(s, LeftRoom{});
  Realm& realm = *room.realm;
  metrics_->LeftRoom(realm.key.region);
  if (room.members.empty()) {
    metrics_->RoomClosed(realm.key.region);
    Log(base::LogLevel::Info, "room_closed", {{"room", room.name}, {"region", RegionName(realm.key.region)}});
    SendLobbyUpdate(realm, room, true);
    // The name is copied because the original lives in the room that erase destroys. The removal
    // had to be published before this, while the room could still be read.
    std::string name = room.name;
    realm.rooms.erase(name);  // room is gone from here on
    return;
  }
  SendToRoom(room, PlayerLeft{actor});
  // If actors 2, 5 and 7 are present and master 2 leaves, 5 takes over. PlayerLeft goes out first,
  // so clients hear of the departure before the new master.
  if (room.masterActor == actor) {
    room.masterActor = room.members.front().actor;  // the earliest joiner still there
    SendToRoom(room, MasterChanged{room.masterActor});
  }
  SendLobbyUpdate(realm, room, false);
}

void RoomService::OnSetProperties(Session& s, SetRoomProperties& m) {
  if (!s.room) return Drop(s, DropReason::NotInRoom, "set properties outside a room");
  Room& room = *s.room;
  // The password changes only through SetRoomPassword, sealed.
  if (m.properties.count(kPasswordKey))
    return Refuse(s, MessageType::SetRoomProperties, ErrorCode::InvalidOptions);
  // Works on a copy so that a refusal leaves the room untouched. Changing "map" in {map, mode}
  // keeps "mode"; keys can be added or overwritten but not removed this way. The limits apply to
  // the merged set, not just to what was sent.
  Properties merged = room.properties;
  for (auto& [key, value] : m.properties) merged[key] = value;
  if (merged.size() > kMaxProperties || EncodedSize(merged) > kMaxPropertyBytes)
    return Refuse(s, MessageType::SetRoomProperties, ErrorCode::InvalidOptions);
  room.properties = std::move(merged);
  // Every accepted change is confirmed to its sender, also one without keys (to it alone).
  if (!m.properties.empty()) {
    // Only the changed keys are sent. They can be moved out here because the merge copied them.
    SendToRoom(room, RoomPropertiesChanged{s.actor, std::move(m.properties)});
  } else {
    SendTo(s, RoomPropertiesChanged{s.actor, {}});
  }
}

// Only the master may change the password. Setting an empty one opens the room to everybody, and
// players already inside are unaffected.
void RoomService::OnSetPassword(Session& s, SetRoomPassword& m) {
  if (!s.room) return Drop(s, DropReason::NotInRoom, "set a room password outside a room");
  Room& room = *s.room;
  if (s.actor != room.masterActor) return Refuse(s, MessageType::SetRoomPassword, ErrorCode::NotAllowed);
  std::optional<std::string> password = roomKey_.Open(m.sealedPassword, s.challenge);
  if (!password) {
    Log(base::LogLevel::Warning, "sealed_password_refused", {{"peer", s.id}, {"address", s.address}});
    return Refuse(s, MessageType::SetRoomPassword, ErrorCode::InvalidOptions);
  }
  // An unchanged password ends here without an update, as nothing in the listing would differ.
  if (*password == room.password) return;
  room.password = std::move(*password);
  SendLobbyUpdate(*room.realm, room, false);
}

void RoomService::OnRemoteCall(Session& s, RemoteCall& m) {
  if (!s.room) return Drop(s, DropReason::NotInRoom, "sent remote call \"" + m.name + "\" outside a room");
  metrics_->RemoteCallRelayed();
  Room& room = *s.room;
  // The game tracker must see the call before the next line moves its name and arguments away.
  bool ended = room.game.OnCall(room.masterActor == s.actor, m.name, m.args, now_);
  // The sender gets its own call back as well. If the call ended the game, the result follows it,
  // so clients see the ending before the outcome.
  SendToRoom(room, RemoteCallEvent{s.actor, m.viewId, std::move(m.name), std::move(m.args)});
  if (ended) SendGameResult(room);
}

// Sends a signed summary of the finished game to the room. Without a ticket key nothing can be
// signed and nothing is sent. The players listed are those present at the end, not those who left
// earlier.
void RoomService::SendGameResult(Room& room) {
  if (options_.ticketKey.empty()) return;
  server::RoomResult result;
  result.gameId = base::RandomHex(8);
  result.room = room.name;
  for (const Member& member : room.members)
    result.players.push_back({member.session->accountId, member.session->name});
  result.score = room.game.score();
  result.stages = room.game.stages();
  result.seconds = room.game.seconds();
  result.expiresAt = UnixSeconds() + server::kRoomResultSeconds;
  SendToRoom(room, GameResult{server::IssueRoomResult(options_.ticketKey, result)});
}

void RoomService::OnInstantiate(Session& s, Instantiate& m) {
  if (!s.room) return Drop(s, DropReason::NotInRoom, "created an object outside a room");
  Room& room = *s.room;
  // Each actor owns its own range of view ids, so two clients can pick ids without clashing. With
  // 1000 ids per actor, actor 2 may use 2001 to 2999; 2000 and 3000 are refused.
  int32_t first = s.actor * kViewIdsPerActor + 1;
  if (m.viewId < first || m.viewId >= first + kViewIdsPerActor - 1)
    return Refuse(s, MessageType::Instantiate, ErrorCode::NotAllowed);
  for (const auto& o : room.objects)
    if (o.viewId == m.viewId) return Refuse(s, MessageType::Instantiate, ErrorCode::NotAllowed);
  if (room.objects.size() >= options_.maxObjectsPerRoom)
    return Refuse(s, MessageType::Instantiate, ErrorCode::TooManyObjects);
  // Kept so that Enter can replay it to later joiners. The creator is left out of the broadcast
  // below, having made the object itself.
  room.objects.push_back({s.actor, m.viewId, m.templateName, m.position, m.rotation});
  SendToRoom(room, room.objects.back(), &s);
}

void RoomService::OnDestroy(Session& s, DestroyObject& m) {
  if (!s.room) return Drop(s, DropReason::NotInRoom, "destroyed an object outside a room");
  Room& room = *s.room;
  auto it = std::find_if(room.objects.begin(), room.objects.end(),
                         [&m](const InstantiateEvent& o) { return o.viewId == m.viewId; });
  // An unknown id is dropped without a reply or a strike. If creator and master destroy the same
  // object, the second request simply ends here.
  if (it == room.objects.end())
    return Drop(s, DropReason::UnknownObject, "destroyed unknown object " + std::to_string(m.viewId));
  // An object may be destroyed by its creator or by the room's master.
  if (it->actor != s.actor && s.actor != room.masterActor)
    return Refuse(s, MessageType::DestroyObject, ErrorCode::NotAllowed);
  room.objects.erase(it);
  SendToRoom(room, DestroyEvent{m.viewId}, &s);
}

// Starts draining; repeated calls do nothing, so the first deadline stands. Players in rooms may
// finish, players elsewhere are sent off if no other process takes new rooms, and lobby members
// otherwise get a listing without this process's rooms.
void RoomService::BeginStopping(double secondsLeft) {
  if (stopping_) return;
  stopping_ = true;
  directory_->SetDraining();
  stopAt_ = now_ + std::max(0.0, secondsLeft);
  if (secondsLeft <= 0) return;  // the transport says goodbye to everyone at once
  // Ids are collected first and disconnected after the loop, so sessions_ is not changed while
  // being walked, even if a disconnect leads straight back to OnDisconnect.
  std::vector<PeerId> leaving;
  for (auto& [id, session] : sessions_) {
    if (session->room) {
      // No request stands behind this one: it is a notice to players in a room of how long the
      // server will stay up.
      RefuseGoingAway(*session, MessageType(0));
    } else if (!SendsNewRoomsElsewhere()) {
      leaving.push_back(id);
    } else if (session->inLobby) {
      SendLobbyListing(*session);  // without this process's rooms
    }
  }
  for (PeerId id : leaving) outbox_.Disconnect(id, DisconnectReason::ShuttingDown);
}

size_t RoomService::PlayersInRooms() const {
  size_t n = 0;
  for (const auto& [id, session] : sessions_) n += session->room != nullptr;
  return n;
}

// Takes effect from the next message or request. A session holding more tokens than a lowered
// burst is cut back at its next refill, while existing rooms keep the size they were created with.
void RoomService::SetLimits(double messagesPerSecond, double messageBurst, uint8_t maxPlayersPerRoom) {
  options_.messagesPerSecond = messagesPerSecond;
  options_.messageBurst = messageBurst;
  options_.maxPlayersPerRoom = maxPlayersPerRoom;
}

// Like Refuse, but the text carries the time left, rounded and never below zero: 12.6 seconds
// reads as 13. The time is measured from now_, which OnReceive and Pump keep current.
void RoomService::RefuseGoingAway(Session& s, MessageType request) {
  metrics_->Refused(ErrorCode::ServerGoingAway);
  long seconds = std::lround(std::max(0.0, stopAt_ - now_));
  Log(base::LogLevel::Info, "request_refused",
      {{"peer", s.id},
       {"request", MessageTypeName(request)},
       {"code", "ServerGoingAway"},
       {"seconds", seconds}});
  SendTo(s, Refused{request, ErrorCode::ServerGoingAway,
                    "The server is going away in " + std::to_string(seconds) + " seconds."});
}

// Answers a valid request that cannot be granted. The session stays and gets no strike, so a
// caller that wants the client gone must call Kick afterwards.
void RoomService::Refuse(Session& s, MessageType request, ErrorCode code) {
  metrics_->Refused(code);
  Log(base::LogLevel::Info, "request_refused",
      {{"peer", s.id}, {"request", MessageTypeName(request)}, {"code", ErrorCodeName(code)}});
  SendTo(s, Refused{request, code, ErrorMessage(code)});
}

// For messages that are well formed but make no sense in the session's present state, such as
// leaving a room twice. They are logged and counted, but the client gets no reply and no strike.
void RoomService::Drop(Session& s, DropReason reason, std::string_view why) {
  ++stats_.dropped;
  metrics_->Dropped(reason);
  Log(base::LogLevel::Info, "message_dropped",
      {{"peer", s.id}, {"address", s.address}, {"reason", DropReasonName(reason)}, {"detail", why}});
}

// Counts a breach of the protocol. With maxStrikes at 3 the third one kicks, which destroys s, so
// callers must return straight after calling this. Strikes are not reduced again here.
void RoomService::Strike(Session& s, StrikeReason reason, std::string_view why) {
  ++stats_.dropped;
  metrics_->Struck(reason);
  ++s.strikes;
  Log(base::LogLevel::Warning, "message_struck",
      {{"peer", s.id},
       {"address", s.address},
       {"reason", StrikeReasonName(reason)},
       {"strikes", s.strikes},
       {"detail", why}});
  if (s.strikes >= options_.maxStrikes) Kick(s, DisconnectReason::Misbehaving, "repeated bad messages");
}

// The id is copied and the log line written while the session still exists. The session is removed
// before the transport is told, so an OnDisconnect that follows finds nothing and is not counted
// again.
void RoomService::Kick(Session& s, DisconnectReason reason, std::string_view why) {
  ++stats_.kicked;
  PeerId peer = s.id;
  DisconnectKind kind = KindOf(reason);
  Log(base::LogLevel::Warning, "peer_disconnected",
      {{"peer", peer}, {"address", s.address}, {"reason", DisconnectKindName(kind)}, {"detail", why}});
  RemoveSession(peer, kind);  // s is gone from here on
  outbox_.Disconnect(peer, reason);
}

void RoomService::SendTo(Session& s, const Message& m) {
  std::vector<uint8_t> bytes = Encode(m);
  ++stats_.messagesOut;
  metrics_->CopiesSent(1);
  // The session's own id serves as a list of one recipient, which leaves scratch_ untouched.
  outbox_.Send(std::span<const PeerId>(&s.id, 1), bytes);
}

// Encodes once and sends the same bytes to every member but except; callers that leave it out
// reach the whole room. The statistics count copies, so a message to five members adds five.
void RoomService::SendToRoom(Room& room, const Message& m, const Session* except) {
  std::vector<uint8_t> bytes = Encode(m);
  scratch_.clear();
  for (const Member& member : room.members)
    if (member.session != except) scratch_.push_back(member.session->id);
  if (scratch_.empty()) return;
  stats_.messagesOut += scratch_.size();
  metrics_->CopiesSent(scratch_.size());
  outbox_.Send(scratch_, bytes);
}

}  // namespace rooms

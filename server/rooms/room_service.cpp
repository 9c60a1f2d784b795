#include "server/rooms/room_service.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <utility>

#include "protocol/overloaded.h"
#include "protocol/room_codec.h"

namespace rooms {

namespace {

constexpr const char* kPasswordKey = "password";

bool SameSecret(std::string_view a, std::string_view b) {
  // Length leaks, the contents do not.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool IsClientMessage(const Message& m) {
  return IsClientMessageType(TypeOf(m));
}

size_t EncodedSize(const Properties& p) {
  return Encode(Message{SetRoomProperties{p}}).size();
}

}  // namespace

RoomService::RoomService(RoomServiceOptions options, RoomOutbox& outbox)
    : options_(std::move(options)), outbox_(outbox) {
  options_.maxPlayersPerRoom = std::clamp<uint8_t>(options_.maxPlayersPerRoom, 1, kMaxRoomPlayers);
}

RoomService::~RoomService() = default;

size_t RoomService::RoomCount() const {
  size_t n = 0;
  for (const auto& [key, realm] : realms_) n += realm->rooms.size();
  return n;
}

void RoomService::Log(std::string_view line) {
  if (options_.log) {
    options_.log(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

void RoomService::OnConnect(PeerId peer, std::string address, double nowSeconds) {
  auto s = std::make_unique<Session>();
  s->id = peer;
  s->address = std::move(address);
  s->tokens = options_.messageBurst;
  s->lastRefill = nowSeconds;
  sessions_[peer] = std::move(s);
}

void RoomService::OnDisconnect(PeerId peer) {
  RemoveSession(peer);
}

void RoomService::RemoveSession(PeerId peer) {
  auto it = sessions_.find(peer);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  if (s.room) LeaveCurrentRoom(s, false);
  if (s.realm) s.realm->lobby.erase(s.id);
  sessions_.erase(it);
}

void RoomService::OnReceive(PeerId peer, std::span<const uint8_t> bytes, double nowSeconds) {
  auto it = sessions_.find(peer);
  if (it == sessions_.end()) return;  // kicked, its last packets still arriving
  Session& s = *it->second;
  ++stats_.messagesIn;

  s.tokens =
      std::min(options_.messageBurst, s.tokens + (nowSeconds - s.lastRefill) * options_.messagesPerSecond);
  s.lastRefill = nowSeconds;
  if (s.tokens < 1)
    return Strike(
        s, "sends faster than " + std::to_string(int(options_.messagesPerSecond)) + " messages a second");
  s.tokens -= 1;

  if (bytes.size() > kMaxClientMessageBytes)
    return Strike(s, "message over " + std::to_string(kMaxClientMessageBytes) + " bytes");
  if (!s.greeted && bytes.size() >= 2 && bytes[0] != kProtocolVersion &&
      bytes[1] == static_cast<uint8_t>(MessageType::Hello)) {
    // An older or newer client: tell it plainly rather than counting it as noise.
    Refused r{MessageType::Hello, ErrorCode::ProtocolVersion, ErrorMessage(ErrorCode::ProtocolVersion)};
    SendTo(s, r);
    return Kick(s, DisconnectReason::ProtocolVersion, "speaks protocol version " + std::to_string(bytes[0]));
  }
  DecodeResult decoded = Decode(bytes);
  if (!decoded.ok) return Strike(s, decoded.error);
  if (!IsClientMessage(decoded.message)) return Strike(s, "sent a server message");
  bool isHello = std::holds_alternative<Hello>(decoded.message);
  if (s.greeted == isHello) return Strike(s, isHello ? "said hello twice" : "did not say hello first");
  Handle(s, decoded.message);
}

void RoomService::Handle(Session& s, Message& m) {
  auto handlers = protocol::Overloaded{
      [&](Hello& hello) { OnHello(s, hello); },
      [&](JoinLobby&) { OnJoinLobby(s); },
      [&](LeaveLobby&) {
        if (!s.inLobby) return Drop(s, "left a lobby it was not in");
        s.inLobby = false;
        s.realm->lobby.erase(s.id);
        SendTo(s, LobbyLeft{});
      },
      [&](SetPlayerName& rename) {
        s.name = rename.name;
        if (s.room) SendToRoom(*s.room, PlayerRenamed{{s.actor, s.name}});
      },
      [&](CreateRoom& create) { OnCreateRoom(s, create); },
      [&](JoinRoom& join) { OnJoinRoom(s, join); },
      [&](LeaveRoom&) {
        if (!s.room) return Drop(s, "left a room it was not in");
        LeaveCurrentRoom(s, true);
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

void RoomService::OnHello(Session& s, Hello& m) {
  if (m.gameVersion.empty()) {
    Refuse(s, MessageType::Hello, ErrorCode::InvalidGameVersion);
    return Kick(s, DisconnectReason::Refused, "gave no game version");
  }
  if (!IsKnownRegion(m.region)) {
    Refuse(s, MessageType::Hello, ErrorCode::UnknownRegion);
    return Kick(s, DisconnectReason::Refused, "asked for unknown region " + std::to_string(m.region));
  }
  s.greeted = true;
  s.region = m.region;
  s.gameVersion = m.gameVersion;
  s.name = m.playerName;
  s.realm = &RealmOf(s.region, s.gameVersion);
  s.challenge = NewChallenge();
  SendTo(s, Welcome{s.region, s.gameVersion, roomKey_.publicKey(), s.challenge});
}

RoomService::Realm& RoomService::RealmOf(uint8_t region, const std::string& gameVersion) {
  auto& realm = realms_[{region, gameVersion}];
  if (!realm) realm = std::make_unique<Realm>();
  return *realm;
}

RoomInfo RoomService::InfoOf(const Room& room) const {
  return RoomInfo{room.name,
                  static_cast<uint8_t>(room.members.size()),
                  room.maxPlayers,
                  room.isOpen,
                  !room.password.empty(),
                  false};
}

void RoomService::OnJoinLobby(Session& s) {
  if (s.room) return Refuse(s, MessageType::JoinLobby, ErrorCode::AlreadyInRoom);
  s.inLobby = true;
  s.realm->lobby.insert(s.id);
  SendTo(s, LobbyJoined{});
  // Chunks keep every message under the size limit; the first replaces the client's list.
  constexpr size_t kChunk = 100;
  RoomList list{true, {}};
  for (const auto& [name, room] : s.realm->rooms) {
    if (!room->isVisible) continue;
    list.rooms.push_back(InfoOf(*room));
    if (list.rooms.size() == kChunk) {
      SendTo(s, list);
      list = RoomList{false, {}};
    }
  }
  if (list.complete || !list.rooms.empty()) SendTo(s, list);
}

void RoomService::SendLobbyUpdate(Realm& realm, const Room& room, bool removed) {
  if (!room.isVisible || realm.lobby.empty()) return;
  RoomInfo info = InfoOf(room);
  info.removed = removed;
  std::vector<uint8_t> bytes = Encode(RoomList{false, {info}});
  scratch_.assign(realm.lobby.begin(), realm.lobby.end());
  stats_.messagesOut += scratch_.size();
  outbox_.Send(scratch_, bytes);
}

void RoomService::OnCreateRoom(Session& s, CreateRoom& m) {
  if (s.room) return Refuse(s, MessageType::CreateRoom, ErrorCode::AlreadyInRoom);
  if (m.name.empty()) return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidName);
  uint8_t maxPlayers = m.maxPlayers == 0 ? options_.maxPlayersPerRoom : m.maxPlayers;
  if (maxPlayers > options_.maxPlayersPerRoom)
    return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidOptions);
  // A password travels only sealed, never as a property.
  if (m.properties.count(kPasswordKey)) return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidOptions);
  std::optional<std::string> password = roomKey_.Open(m.sealedPassword, s.challenge);
  if (!password) {
    Log("rooms: peer " + std::to_string(s.id) + " (" + s.address +
        ") sent a room password that does not open");
    return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidOptions);
  }
  if (EncodedSize(m.properties) > kMaxPropertyBytes)
    return Refuse(s, MessageType::CreateRoom, ErrorCode::InvalidOptions);
  Realm& realm = *s.realm;
  if (realm.rooms.count(m.name)) return Refuse(s, MessageType::CreateRoom, ErrorCode::RoomExists);
  if (RoomCount() >= options_.maxRooms) return Refuse(s, MessageType::CreateRoom, ErrorCode::TooManyRooms);

  auto room = std::make_unique<Room>();
  room->name = m.name;
  room->realm = &realm;
  room->maxPlayers = maxPlayers;
  room->isVisible = m.isVisible;
  room->isOpen = m.isOpen;
  room->password = std::move(*password);
  room->properties = std::move(m.properties);
  Room& r = *room;
  realm.rooms.emplace(r.name, std::move(room));
  Enter(s, r, true);
}

void RoomService::OnJoinRoom(Session& s, JoinRoom& m) {
  if (s.room) return Refuse(s, MessageType::JoinRoom, ErrorCode::AlreadyInRoom);
  auto it = s.realm->rooms.find(m.name);
  if (it == s.realm->rooms.end()) return Refuse(s, MessageType::JoinRoom, ErrorCode::RoomNotFound);
  Room& room = *it->second;
  // Actor numbers are never reused in a room; one that ran out of them takes nobody new.
  bool outOfActors = room.nextActor > INT32_MAX / kViewIdsPerActor - 1;
  if (!room.isOpen || outOfActors) return Refuse(s, MessageType::JoinRoom, ErrorCode::RoomClosed);
  if (room.members.size() >= room.maxPlayers) return Refuse(s, MessageType::JoinRoom, ErrorCode::RoomFull);
  std::optional<std::string> given;
  if (!room.password.empty()) given = roomKey_.Open(m.sealedPassword, s.challenge);
  if (!room.password.empty() && (!given || !SameSecret(room.password, *given))) {
    Log("rooms: peer " + std::to_string(s.id) + " (" + s.address + ") gave a wrong password for room \"" +
        room.name + "\"");
    return Refuse(s, MessageType::JoinRoom, ErrorCode::WrongPassword);
  }
  Enter(s, room, false);
}

void RoomService::Enter(Session& s, Room& room, bool created) {
  if (s.inLobby) {
    s.inLobby = false;
    s.realm->lobby.erase(s.id);
  }
  s.actor = room.nextActor++;
  s.room = &room;
  room.members.push_back({s.actor, &s});
  if (created) room.masterActor = s.actor;

  JoinedRoom reply;
  reply.roomName = room.name;
  reply.host = options_.publicHost;
  reply.port = options_.publicPort;
  reply.maxPlayers = room.maxPlayers;
  reply.created = created;
  reply.actor = s.actor;
  reply.masterActor = room.masterActor;
  for (const Member& member : room.members) reply.players.push_back({member.actor, member.session->name});
  reply.properties = room.properties;
  SendTo(s, reply);
  for (const InstantiateEvent& object : room.objects) SendTo(s, object);
  if (!created) SendToRoom(room, PlayerJoined{{s.actor, s.name}}, &s);
  SendLobbyUpdate(*room.realm, room, false);
}

void RoomService::LeaveCurrentRoom(Session& s, bool tellLeaver) {
  Room& room = *s.room;
  std::erase_if(room.members, [&s](const Member& m) { return m.session == &s; });
  s.room = nullptr;
  int32_t actor = std::exchange(s.actor, 0);
  if (tellLeaver) SendTo(s, LeftRoom{});
  Realm& realm = *room.realm;
  if (room.members.empty()) {
    SendLobbyUpdate(realm, room, true);
    std::string name = room.name;
    realm.rooms.erase(name);  // room is gone from here on
    return;
  }
  SendToRoom(room, PlayerLeft{actor});
  if (room.masterActor == actor) {
    room.masterActor = room.members.front().actor;  // the earliest joiner still there
    SendToRoom(room, MasterChanged{room.masterActor});
  }
  SendLobbyUpdate(realm, room, false);
}

void RoomService::OnSetProperties(Session& s, SetRoomProperties& m) {
  if (!s.room) return Drop(s, "set properties outside a room");
  Room& room = *s.room;
  // The password changes only through SetRoomPassword, sealed.
  if (m.properties.count(kPasswordKey))
    return Refuse(s, MessageType::SetRoomProperties, ErrorCode::InvalidOptions);
  Properties merged = room.properties;
  for (auto& [key, value] : m.properties) merged[key] = value;
  if (merged.size() > kMaxProperties || EncodedSize(merged) > kMaxPropertyBytes)
    return Refuse(s, MessageType::SetRoomProperties, ErrorCode::InvalidOptions);
  room.properties = std::move(merged);
  if (!m.properties.empty()) SendToRoom(room, RoomPropertiesChanged{s.actor, std::move(m.properties)});
}

void RoomService::OnSetPassword(Session& s, SetRoomPassword& m) {
  if (!s.room) return Drop(s, "set a room password outside a room");
  Room& room = *s.room;
  if (s.actor != room.masterActor) return Refuse(s, MessageType::SetRoomPassword, ErrorCode::NotAllowed);
  std::optional<std::string> password = roomKey_.Open(m.sealedPassword, s.challenge);
  if (!password) {
    Log("rooms: peer " + std::to_string(s.id) + " (" + s.address +
        ") sent a room password that does not open");
    return Refuse(s, MessageType::SetRoomPassword, ErrorCode::InvalidOptions);
  }
  if (*password == room.password) return;
  room.password = std::move(*password);
  SendLobbyUpdate(*room.realm, room, false);
}

void RoomService::OnRemoteCall(Session& s, RemoteCall& m) {
  if (!s.room) return Drop(s, "sent remote call \"" + m.name + "\" outside a room");
  SendToRoom(*s.room, RemoteCallEvent{s.actor, m.viewId, std::move(m.name), std::move(m.args)});
}

void RoomService::OnInstantiate(Session& s, Instantiate& m) {
  if (!s.room) return Drop(s, "created an object outside a room");
  Room& room = *s.room;
  int32_t first = s.actor * kViewIdsPerActor + 1;
  if (m.viewId < first || m.viewId >= first + kViewIdsPerActor - 1)
    return Refuse(s, MessageType::Instantiate, ErrorCode::NotAllowed);
  for (const auto& o : room.objects)
    if (o.viewId == m.viewId) return Refuse(s, MessageType::Instantiate, ErrorCode::NotAllowed);
  if (room.objects.size() >= options_.maxObjectsPerRoom)
    return Refuse(s, MessageType::Instantiate, ErrorCode::TooManyObjects);
  room.objects.push_back({s.actor, m.viewId, m.templateName, m.position, m.rotation});
  SendToRoom(room, room.objects.back(), &s);
}

void RoomService::OnDestroy(Session& s, DestroyObject& m) {
  if (!s.room) return Drop(s, "destroyed an object outside a room");
  Room& room = *s.room;
  auto it = std::find_if(room.objects.begin(), room.objects.end(),
                         [&m](const InstantiateEvent& o) { return o.viewId == m.viewId; });
  if (it == room.objects.end()) return Drop(s, "destroyed unknown object " + std::to_string(m.viewId));
  if (it->actor != s.actor && s.actor != room.masterActor)
    return Refuse(s, MessageType::DestroyObject, ErrorCode::NotAllowed);
  room.objects.erase(it);
  SendToRoom(room, DestroyEvent{m.viewId}, &s);
}

void RoomService::Refuse(Session& s, MessageType request, ErrorCode code) {
  SendTo(s, Refused{request, code, ErrorMessage(code)});
}

void RoomService::Drop(Session& s, std::string_view why) {
  ++stats_.dropped;
  Log("rooms: dropped message from peer " + std::to_string(s.id) + " (" + s.address +
      "): " + std::string(why));
}

void RoomService::Strike(Session& s, std::string_view why) {
  Drop(s, why);
  if (++s.strikes >= options_.maxStrikes) Kick(s, DisconnectReason::Misbehaving, "repeated bad messages");
}

void RoomService::Kick(Session& s, DisconnectReason reason, std::string_view why) {
  ++stats_.kicked;
  PeerId peer = s.id;
  Log("rooms: disconnecting peer " + std::to_string(peer) + " (" + s.address + "): " + std::string(why));
  RemoveSession(peer);  // s is gone from here on
  outbox_.Disconnect(peer, reason);
}

void RoomService::SendTo(Session& s, const Message& m) {
  std::vector<uint8_t> bytes = Encode(m);
  ++stats_.messagesOut;
  outbox_.Send(std::span<const PeerId>(&s.id, 1), bytes);
}

void RoomService::SendToRoom(Room& room, const Message& m, const Session* except) {
  std::vector<uint8_t> bytes = Encode(m);
  scratch_.clear();
  for (const Member& member : room.members)
    if (member.session != except) scratch_.push_back(member.session->id);
  if (scratch_.empty()) return;
  stats_.messagesOut += scratch_.size();
  outbox_.Send(scratch_, bytes);
}

}  // namespace rooms

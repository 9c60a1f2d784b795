// The room service's wire messages: the types both the server and the game's client speak.
// docs/protocol.md describes the byte layout; room_codec.h turns these into bytes and back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace rooms {

// 3: room passwords travel sealed; rooms served by other hosts. 4: the Hello carries a session ticket.
constexpr uint8_t kProtocolVersion = 4;

// Limits every decoded message is held to (bytes of UTF-8 unless said otherwise).
constexpr size_t kMaxClientMessageBytes = 8192;  // what a client may send
constexpr size_t kMaxMessageBytes = 8192 + 256;  // what either side decodes (events add a header)
// A client's packet over kMaxClientMessageBytes is refused from its first fragment and its sender
// disconnected (ErrorCode::MessageTooLarge, DisconnectReason::MessageTooLarge).
constexpr size_t kMaxDatagramBytes = 4096;  // ENet's largest datagram; larger ones are dropped unread
constexpr size_t kMaxPropertyBytes = 4096;  // a room's properties, encoded
constexpr size_t kMaxGameVersionBytes = 32;
constexpr size_t kMaxPlayerNameBytes = 32;
constexpr size_t kMaxSessionTicketBytes = 256;
constexpr size_t kMaxGameResultBytes = 2048;
constexpr size_t kMaxRoomNameBytes = 64;
constexpr size_t kMaxPasswordBytes = 64;  // before sealing
constexpr size_t kMaxCallNameBytes = 64;
constexpr size_t kMaxTemplateNameBytes = 64;
constexpr size_t kMaxPropertyKeyBytes = 64;
constexpr size_t kMaxTextBytes = 1024;  // one text value
constexpr size_t kMaxArrayItems = 256;  // one array value
constexpr size_t kMaxCallArgs = 32;
constexpr size_t kMaxProperties = 32;       // keys in one message and in one room
constexpr size_t kMaxListItems = 1024;      // entries of lists the server sends
constexpr size_t kRoomListPageItems = 100;  // rooms in one page of a lobby listing
constexpr uint8_t kMaxRoomPlayers = 32;
constexpr int32_t kViewIdsPerActor = 1000;  // actor n creates network IDs n*1000+1 .. n*1000+999

// Sealed room passwords (sealed_password.h): the server's public key and this connection's
// challenge come in the Welcome; a sealed password is crypto_box_seal(challenge || password).
constexpr size_t kRoomKeyBytes = 32;
constexpr size_t kChallengeBytes = 16;
constexpr size_t kSealOverheadBytes = 48;
constexpr size_t kMinSealedPasswordBytes = kSealOverheadBytes + kChallengeBytes + 1;
constexpr size_t kMaxSealedPasswordBytes = kSealOverheadBytes + kChallengeBytes + kMaxPasswordBytes;
// What a sealed field may hold on the wire: a box of a password too long to accept still decodes,
// so that it is refused with its code (16, or 13 at JoinRoom) instead of dropped as malformed.
constexpr size_t kMaxSealedFieldBytes = kSealOverheadBytes + kChallengeBytes + kMaxTextBytes;
using RoomKey = std::array<uint8_t, kRoomKeyBytes>;
using Challenge = std::array<uint8_t, kChallengeBytes>;

// Regions of the service; one server may serve them all, each with its own rooms and lobby.
constexpr uint8_t kRegions[] = {0, 1, 2, 3, 5, 7, 8, 10, 11};  // eu us asia jp au sa cae in ru
bool IsKnownRegion(uint8_t region);

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Quat&) const = default;
};

enum class ValueType : uint8_t {
  Int = 1,
  Float = 2,
  Bool = 3,
  Text = 4,
  Vector = 5,
  IntArray = 6,
  FloatArray = 7,
  BoolArray = 8,
  TextArray = 9,
  VectorArray = 10,
};

// One remote-call argument or room-property value. The variant's index + 1 is its ValueType.
using Value = std::variant<int32_t, float, bool, std::string, Vec3, std::vector<int32_t>, std::vector<float>,
                           std::vector<bool>, std::vector<std::string>, std::vector<Vec3>>;
inline ValueType TypeOf(const Value& v) {
  return static_cast<ValueType>(v.index() + 1);
}

using Properties = std::map<std::string, Value>;

enum class MessageType : uint8_t {
  // client to server
  Hello = 1,
  JoinLobby = 2,
  LeaveLobby = 3,
  SetPlayerName = 4,
  CreateRoom = 5,
  JoinRoom = 6,
  LeaveRoom = 7,
  SetRoomProperties = 8,
  RemoteCall = 9,
  Instantiate = 10,
  DestroyObject = 11,
  SetRoomPassword = 12,
  // server to client
  Welcome = 64,
  Refused = 65,
  LobbyJoined = 66,
  LobbyLeft = 67,
  RoomList = 68,
  JoinedRoom = 69,
  LeftRoom = 70,
  PlayerJoined = 71,
  PlayerLeft = 72,
  PlayerRenamed = 73,
  MasterChanged = 74,
  RoomPropertiesChanged = 75,
  RemoteCallEvent = 76,
  InstantiateEvent = 77,
  DestroyEvent = 78,
  RoomServedElsewhere = 79,
  GameResult = 80,
};

// Codes of a refusal; the texts that go with them are in room_codec.cpp and the protocol doc.
enum class ErrorCode : uint16_t {
  None = 0,
  ProtocolVersion = 1,
  BadRequest = 2,
  HelloRequired = 3,
  UnknownRegion = 4,
  InvalidGameVersion = 5,
  InvalidName = 6,
  AlreadyInRoom = 7,
  NotInRoom = 8,
  RoomExists = 10,
  RoomFull = 11,
  RoomNotFound = 12,
  WrongPassword = 13,
  RoomClosed = 14,
  TooManyRooms = 15,
  InvalidOptions = 16,
  NotAllowed = 17,
  TooManyObjects = 18,
  LobbyUnavailable = 19,  // the cluster's shared lobby cannot be reached; rooms cannot be created
  ServerFull = 20,
  Kicked = 21,
  MessageTooLarge = 22,
  // The server is draining: sent unasked (request 0) to every player in a room when the drain
  // begins, and as the answer to CreateRoom and JoinRoom during it. The message says in how many
  // seconds the server goes: "The server is going away in N seconds."
  ServerGoingAway = 23,
  InvalidTicket = 24,  // a Hello without a valid session ticket, or naming another player than its ticket
};
const char* ErrorMessage(ErrorCode code);

// Reasons a server gives when it disconnects a peer (ENet's disconnect data), and the one a client
// gives when it leaves (Goodbye). Never 0, so that either side reads a disconnect with data 0 as a
// lost connection (a timeout).
enum class DisconnectReason : uint32_t {
  ProtocolVersion = 1,
  Misbehaving = 2,  // repeated malformed messages or flooding
  ServerFull = 3,
  ShuttingDown = 4,
  Refused = 5,          // the hello was refused (region, game version); the refusal came first
  MessageTooLarge = 6,  // a packet over kMaxClientMessageBytes; a refusal (code 22) came first
  Goodbye = 7,          // from a client: it leaves
};

// ---- client to server ----
struct Hello {
  static constexpr MessageType kType = MessageType::Hello;
  std::string gameVersion;
  uint8_t region = 0;
  std::string playerName;
  // The account's session ticket from the account service's login; the name the room shows is the
  // one it names. Empty only where the server lets unticketed players in.
  std::string sessionTicket{};
};
struct JoinLobby {
  static constexpr MessageType kType = MessageType::JoinLobby;
};
struct LeaveLobby {
  static constexpr MessageType kType = MessageType::LeaveLobby;
};
struct SetPlayerName {
  static constexpr MessageType kType = MessageType::SetPlayerName;
  std::string name;
};
struct CreateRoom {
  static constexpr MessageType kType = MessageType::CreateRoom;
  std::string name;
  uint8_t maxPlayers = 0;      // 0: the server's largest room
  bool isVisible = true;       // listed in the lobby
  bool isOpen = true;          // others may join
  std::string sealedPassword;  // sealed bytes (sealed_password.h); empty: none
  Properties properties;       // no "password" key: a password travels only sealed
};
struct JoinRoom {
  static constexpr MessageType kType = MessageType::JoinRoom;
  std::string name;
  std::string sealedPassword;  // sealed bytes; empty: none given
};
struct LeaveRoom {
  static constexpr MessageType kType = MessageType::LeaveRoom;
};
struct SetRoomProperties {
  static constexpr MessageType kType = MessageType::SetRoomProperties;
  Properties properties;
};
struct RemoteCall {
  static constexpr MessageType kType = MessageType::RemoteCall;
  int32_t viewId = 0;
  std::string name;
  std::vector<Value> args;
};
struct Instantiate {
  static constexpr MessageType kType = MessageType::Instantiate;
  int32_t viewId = 0;
  std::string templateName;
  Vec3 position;
  Quat rotation;
};
struct DestroyObject {
  static constexpr MessageType kType = MessageType::DestroyObject;
  int32_t viewId = 0;
};
// The master sets or clears the room's password.
struct SetRoomPassword {
  static constexpr MessageType kType = MessageType::SetRoomPassword;
  std::string sealedPassword;  // sealed bytes; empty: no password from now on
};

// ---- server to client ----
struct Welcome {
  static constexpr MessageType kType = MessageType::Welcome;
  uint8_t region = 0;
  std::string gameVersion;
  RoomKey roomKey{};      // what room passwords are sealed to
  Challenge challenge{};  // this connection's; sealed into every password it sends
};
struct Refused {
  static constexpr MessageType kType = MessageType::Refused;
  MessageType request = MessageType::Hello;  // what was refused
  ErrorCode code = ErrorCode::None;
  std::string message;
};
struct LobbyJoined {
  static constexpr MessageType kType = MessageType::LobbyJoined;
};
struct LobbyLeft {
  static constexpr MessageType kType = MessageType::LobbyLeft;
};
struct RoomInfo {
  std::string name;
  uint8_t playerCount = 0;
  uint8_t maxPlayers = 0;
  bool isOpen = true;
  bool hasPassword = false;
  bool removed = false;  // in a change list: the room is gone
  bool operator==(const RoomInfo&) const = default;
};
// The lobby's rooms: a listing in pages (the first has `complete`, every page but the last has
// `more`), or one change (neither flag).
struct RoomList {
  static constexpr MessageType kType = MessageType::RoomList;
  bool complete = false;  // the first page of a listing: replaces what the client had
  bool more = false;      // a page of a listing that another page follows
  std::vector<RoomInfo> rooms;
};
struct PlayerInfo {
  int32_t actor = 0;
  std::string name;
  bool operator==(const PlayerInfo&) const = default;
};
struct InstantiateEvent {
  static constexpr MessageType kType = MessageType::InstantiateEvent;
  int32_t actor = 0;
  int32_t viewId = 0;
  std::string templateName;
  Vec3 position;
  Quat rotation;
};
struct JoinedRoom {
  static constexpr MessageType kType = MessageType::JoinedRoom;
  std::string roomName;
  std::string host;  // the server that serves the room; empty: this connection
  uint16_t port = 0;
  uint8_t maxPlayers = 0;
  bool created = false;  // this client created the room
  int32_t actor = 0;     // this client's actor number in the room
  int32_t masterActor = 0;
  std::vector<PlayerInfo> players;  // join order
  Properties properties;
  // The room's networked objects follow as InstantiateEvent messages, in creation order.
};
struct LeftRoom {
  static constexpr MessageType kType = MessageType::LeftRoom;
};
struct PlayerJoined {
  static constexpr MessageType kType = MessageType::PlayerJoined;
  PlayerInfo player;
};
struct PlayerLeft {
  static constexpr MessageType kType = MessageType::PlayerLeft;
  int32_t actor = 0;
};
struct PlayerRenamed {
  static constexpr MessageType kType = MessageType::PlayerRenamed;
  PlayerInfo player;
};
struct MasterChanged {
  static constexpr MessageType kType = MessageType::MasterChanged;
  int32_t actor = 0;
};
struct RoomPropertiesChanged {
  static constexpr MessageType kType = MessageType::RoomPropertiesChanged;
  int32_t actor = 0;  // who set them
  Properties properties;
};
struct RemoteCallEvent {
  static constexpr MessageType kType = MessageType::RemoteCallEvent;
  int32_t sender = 0;
  int32_t viewId = 0;
  std::string name;
  std::vector<Value> args;
};
struct DestroyEvent {
  static constexpr MessageType kType = MessageType::DestroyEvent;
  int32_t viewId = 0;
};
// The answer to a CreateRoom or JoinRoom for a room another host of the server serves: connect
// there, say Hello, and send the same request again.
struct RoomServedElsewhere {
  static constexpr MessageType kType = MessageType::RoomServedElsewhere;
  MessageType request = MessageType::JoinRoom;
  std::string roomName;
  std::string host;  // empty: the address this connection uses
  uint16_t port = 0;
};

// At a room game's end (the master's "GameOver" after its "LoadLevel"), to every member: the
// game's result as the room service saw it, signed with the server's key, for the leaderboard.
struct GameResult {
  static constexpr MessageType kType = MessageType::GameResult;
  std::string result;
};

using Message =
    std::variant<Hello, JoinLobby, LeaveLobby, SetPlayerName, CreateRoom, JoinRoom, LeaveRoom,
                 SetRoomProperties, RemoteCall, Instantiate, DestroyObject, SetRoomPassword, Welcome, Refused,
                 LobbyJoined, LobbyLeft, RoomList, JoinedRoom, LeftRoom, PlayerJoined, PlayerLeft,
                 PlayerRenamed, MasterChanged, RoomPropertiesChanged, RemoteCallEvent, InstantiateEvent,
                 DestroyEvent, RoomServedElsewhere, GameResult>;

MessageType TypeOf(const Message& m);

// Which way a message goes: clients send the types below 64, the server the others. Each side's
// dispatch names every message it can receive and takes the other direction's in one branch, so that
// a message type nobody handles does not compile.
constexpr bool IsClientMessageType(MessageType type) {
  return static_cast<uint8_t>(type) < 64;
}
template <class M>
concept ClientToServer = IsClientMessageType(M::kType);
template <class M>
concept ServerToClient = !IsClientMessageType(M::kType);

}  // namespace rooms

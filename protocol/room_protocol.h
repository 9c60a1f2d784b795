// The room service's wire messages: the types both the server and the game's client speak.
// docs/protocol.md describes the byte layout; room_codec.h turns these into bytes and back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace rooms {

constexpr uint8_t kProtocolVersion = 1;

// Limits every decoded message is held to (bytes of UTF-8 unless said otherwise).
constexpr size_t kMaxClientMessageBytes = 8192;  // what a client may send
constexpr size_t kMaxMessageBytes = 8192 + 256;  // what either side decodes (events add a header)
constexpr size_t kMaxPropertyBytes = 4096;       // a room's properties, encoded
constexpr size_t kMaxGameVersionBytes = 32;
constexpr size_t kMaxPlayerNameBytes = 32;
constexpr size_t kMaxRoomNameBytes = 64;
constexpr size_t kMaxPasswordBytes = 64;
constexpr size_t kMaxCallNameBytes = 64;
constexpr size_t kMaxTemplateNameBytes = 64;
constexpr size_t kMaxPropertyKeyBytes = 64;
constexpr size_t kMaxTextBytes = 1024;  // one text value
constexpr size_t kMaxArrayItems = 256;  // one array value
constexpr size_t kMaxCallArgs = 32;
constexpr size_t kMaxProperties = 32;   // keys in one message and in one room
constexpr size_t kMaxListItems = 1024;  // entries of lists the server sends
constexpr uint8_t kMaxRoomPlayers = 32;
constexpr int32_t kViewIdsPerActor = 1000;  // actor n creates network IDs n*1000+1 .. n*1000+999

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
  ServerFull = 20,
  Kicked = 21,
};
const char* ErrorMessage(ErrorCode code);

// Reasons a server gives when it disconnects a peer (ENet's disconnect data). Never 0, so that a
// client reads a disconnect with data 0 as a lost connection (a timeout).
enum class DisconnectReason : uint32_t {
  ProtocolVersion = 1,
  Misbehaving = 2,  // repeated malformed messages or flooding
  ServerFull = 3,
  ShuttingDown = 4,
  Refused = 5,  // the hello was refused (region, game version); the refusal came first
};

// ---- client to server ----
struct Hello {
  std::string gameVersion;
  uint8_t region = 0;
  std::string playerName;
};
struct JoinLobby {};
struct LeaveLobby {};
struct SetPlayerName {
  std::string name;
};
struct CreateRoom {
  std::string name;
  uint8_t maxPlayers = 0;  // 0: the server's largest room
  bool isVisible = true;   // listed in the lobby
  bool isOpen = true;      // others may join
  std::string password;    // empty: none
  Properties properties;
};
struct JoinRoom {
  std::string name;
  std::string password;
};
struct LeaveRoom {};
struct SetRoomProperties {
  Properties properties;
};
struct RemoteCall {
  int32_t viewId = 0;
  std::string name;
  std::vector<Value> args;
};
struct Instantiate {
  int32_t viewId = 0;
  std::string templateName;
  Vec3 position;
  Quat rotation;
};
struct DestroyObject {
  int32_t viewId = 0;
};

// ---- server to client ----
struct Welcome {
  uint8_t region = 0;
  std::string gameVersion;
};
struct Refused {
  MessageType request = MessageType::Hello;  // what was refused
  ErrorCode code = ErrorCode::None;
  std::string message;
};
struct LobbyJoined {};
struct LobbyLeft {};
struct RoomInfo {
  std::string name;
  uint8_t playerCount = 0;
  uint8_t maxPlayers = 0;
  bool isOpen = true;
  bool hasPassword = false;
  bool removed = false;  // in a change list: the room is gone
  bool operator==(const RoomInfo&) const = default;
};
struct RoomList {
  bool complete = false;  // true: the whole list, replacing what the client had
  std::vector<RoomInfo> rooms;
};
struct PlayerInfo {
  int32_t actor = 0;
  std::string name;
  bool operator==(const PlayerInfo&) const = default;
};
struct InstantiateEvent {
  int32_t actor = 0;
  int32_t viewId = 0;
  std::string templateName;
  Vec3 position;
  Quat rotation;
};
struct JoinedRoom {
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
struct LeftRoom {};
struct PlayerJoined {
  PlayerInfo player;
};
struct PlayerLeft {
  int32_t actor = 0;
};
struct PlayerRenamed {
  PlayerInfo player;
};
struct MasterChanged {
  int32_t actor = 0;
};
struct RoomPropertiesChanged {
  int32_t actor = 0;  // who set them
  Properties properties;
};
struct RemoteCallEvent {
  int32_t sender = 0;
  int32_t viewId = 0;
  std::string name;
  std::vector<Value> args;
};
struct DestroyEvent {
  int32_t viewId = 0;
};

using Message =
    std::variant<Hello, JoinLobby, LeaveLobby, SetPlayerName, CreateRoom, JoinRoom, LeaveRoom,
                 SetRoomProperties, RemoteCall, Instantiate, DestroyObject, Welcome, Refused, LobbyJoined,
                 LobbyLeft, RoomList, JoinedRoom, LeftRoom, PlayerJoined, PlayerLeft, PlayerRenamed,
                 MasterChanged, RoomPropertiesChanged, RemoteCallEvent, InstantiateEvent, DestroyEvent>;

MessageType TypeOf(const Message& m);

}  // namespace rooms

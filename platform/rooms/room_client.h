// The game's client of the room service: connection with region and game version, lobby and
// room list, rooms with options and properties, master client, player list, named remote calls,
// network views and networked creation. Events run on the main thread in frame step 6, from a
// pump the client adds to the engine (or from Service() where no engine runs, as in the bench).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "platform/rooms/disconnect_cause.h"
#include "platform/rooms/remote_call.h"
#include "platform/rooms/room_transport.h"
#include "protocol/room_protocol.h"

namespace platform {

class NetworkView;

struct RoomEndpoint {
  std::string host = "127.0.0.1";
  uint16_t port = 5055;
};

struct RoomClientSettings {
  RoomEndpoint server;                        // every region unless listed below
  std::map<int, RoomEndpoint> regionServers;  // region code -> server
  RoomTransportTimeouts timeouts;
  bool pumpWithEngine = true;  // service in frame step 6 of Engine::Current()
  // The account's session ticket for the Hello (SetSessionTicket changes it); a credential.
  std::string sessionTicket;
};

struct RoomOptions {
  uint8_t maxPlayers = 0;  // 0: the server's largest
  bool isVisible = true;
  bool isOpen = true;
  // Checked by the server at join; sealed to the server's key before it leaves, never sent back.
  // A text "password" in `properties` counts as this when this is empty.
  std::string password{};
  rooms::Properties properties{};
};

struct RoomPlayer {
  int actorNumber = 0;
  std::string name;
  bool isLocal = false;
};

enum class RoomClientState {
  Disconnected,
  Connecting,  // transport handshake
  Greeting,    // hello sent, waiting for the welcome
  ConnectedToMaster,
  Joining,  // create or join sent
  InRoom,
  Leaving,
  Disconnecting,
};

const char* RoomClientStateName(RoomClientState state);

class RoomClient {
 public:
  explicit RoomClient(RoomClientSettings settings = {});
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // ---- events ----
  std::function<void()> OnConnected;          // the transport is up and the server welcomed us
  std::function<void()> OnConnectedToMaster;  // ready for lobby and rooms (again after a leave)
  std::function<void(DisconnectCause)> OnFailedToConnect;
  std::function<void(DisconnectCause)> OnDisconnected;
  std::function<void()> OnJoinedLobby;
  std::function<void()> OnLeftLobby;
  // The whole list after a change, or after the last page of a listing.
  std::function<void(const std::vector<rooms::RoomInfo>&)> OnRoomListUpdate;
  std::function<void()> OnCreatedRoom;  // before OnJoinedRoom
  std::function<void(int code, const std::string& message)> OnCreateRoomFailed;
  std::function<void()> OnJoinedRoom;
  std::function<void(int code, const std::string& message)> OnJoinRoomFailed;
  std::function<void()> OnLeftRoom;
  std::function<void(const RoomPlayer&)> OnPlayerEnteredRoom;
  std::function<void(const RoomPlayer&)> OnPlayerLeftRoom;
  std::function<void(const RoomPlayer&)> OnMasterClientSwitched;
  std::function<void(const rooms::Properties& changed)> OnRoomPropertiesUpdate;
  std::function<void(int code, const std::string& message)> OnOperationRefused;  // any other refusal
  // Every remote call as it arrives, before its network view runs it.
  std::function<void(const RemoteCallInfo&)> OnRemoteCallReceived;
  // The room game's result the server signed at its end, for the leaderboard (after "GameOver").
  std::function<void(const std::string& result)> OnGameResult;
  // Every message's bytes as they arrive, before decoding, and as they leave (diagnostics and tests).
  std::function<void(std::span<const uint8_t>)> OnMessageBytes;
  std::function<void(std::span<const uint8_t>)> OnSendBytes;

  // ---- connection ----
  void SetPreferredRegion(int region) { region_ = region; }
  int preferredRegion() const { return region_; }
  // Connects to the preferred region's server with this game version. False if not disconnected;
  // otherwise OnConnected and OnConnectedToMaster, or OnFailedToConnect, follow.
  bool ConnectUsingSettings(std::string gameVersion);
  void Disconnect();

  // ---- lobby ----
  bool JoinLobby();
  bool LeaveLobby();
  bool inLobby() const { return inLobby_; }
  const std::vector<rooms::RoomInfo>& RoomList() const { return roomList_; }

  // ---- player and rooms ----
  void SetPlayerName(std::string name);
  const std::string& playerName() const { return playerName_; }
  // The account's session ticket, sent with every Hello: the server names the player after it. A
  // credential: never logged.
  void SetSessionTicket(std::string ticket) { sessionTicket_ = std::move(ticket); }
  bool CreateRoom(std::string name, RoomOptions options = {});
  // Room passwords are sealed to the key the server announced (false for one over 64 bytes).
  bool JoinRoom(std::string name, std::string password = {});
  bool LeaveRoom();  // OnLeftRoom follows; the client stays connected
  // A text "password" goes to the server sealed, as the room's new password (the master's to set);
  // the other keys as properties.
  bool SetRoomProperties(rooms::Properties properties);
  const rooms::Value* GetRoomProperty(std::string_view key) const;
  std::optional<std::string> GetRoomPropertyText(std::string_view key) const;

  RoomClientState state() const { return state_; }
  bool IsConnected() const;  // welcomed and not leaving
  bool InRoom() const { return state_ == RoomClientState::InRoom; }
  bool IsMasterClient() const { return InRoom() && masterActor_ == actor_; }
  int LocalActorNumber() const { return InRoom() ? actor_ : 0; }
  const std::string& roomName() const { return roomName_; }
  int roomMaxPlayers() const { return roomMaxPlayers_; }
  const RoomEndpoint& roomServer() const { return roomServer_; }          // the server that holds the room
  const std::vector<RoomPlayer>& PlayerList() const { return players_; }  // join order
  const RoomPlayer* MasterClient() const;

  // ---- remote calls and network views ----
  // To every player of the room, this one included, in send order. False outside a room.
  bool SendRemoteCall(int viewId, std::string name, std::vector<RemoteValue> args);
  void RegisterView(NetworkView& view);  // the view's viewID must be set
  void UnregisterView(NetworkView& view);
  NetworkView* FindView(int viewId) const;
  // The next network ID of this player's block (actor * 1000 + 1 .. 999); 0 outside a room or
  // when the block is used up.
  int AllocateViewId();
  // Builds the template here at once and on every other peer, all with the same network ID (a
  // NetworkView is added to the root if the template has none). Null outside a room or when the
  // template is unknown.
  engine::GameObject* Instantiate(std::string_view templateName, engine::Vector3 position,
                                  engine::Quaternion rotation);
  // Destroys a networked creation everywhere (its creator or the master client only).
  bool DestroyNetworked(int viewId);

  // Delivers what has arrived; the engine pump calls this every frame.
  void Service(uint32_t timeoutMs = 0);

  // Test hooks: vanish without a goodbye; put raw bytes on the wire.
  void DropConnectionSilently();
  bool SendRaw(std::span<const uint8_t> bytes);

 private:
  void OnTransportEvent(const RoomTransport::Event& event);
  void OnMessage(rooms::Message& message);
  void OnRefused(const rooms::Refused& refused);
  void OnJoined(rooms::JoinedRoom& joined);
  void OnServedElsewhere(const rooms::RoomServedElsewhere& where);
  void MoveTo(RoomEndpoint endpoint);
  void FollowRedirect(const rooms::JoinedRoom& redirect);
  void SwitchToRedirectTarget();
  void FailRedirect(DisconnectCause cause);
  void SpawnRemote(const rooms::InstantiateEvent& event);
  void ClearRoom();
  void EndConnection(DisconnectCause cause);
  bool SendMessage(const rooms::Message& message);
  std::optional<std::string> Seal(const std::string& password) const;
  RoomPlayer* FindPlayer(int actor);
  void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
  template <class... A, class... B>
  static void Fire(const std::function<void(A...)>& fn, B&&... args) {
    if (fn) fn(std::forward<B>(args)...);
  }

  RoomClientSettings settings_;
  std::unique_ptr<RoomTransport> transport_;
  RoomEndpoint connectedTo_;  // where transport_ leads
  // A create or join that another host of the server serves: the client connects there, says
  // hello and asks again, all while Joining.
  enum class Move { None, Pending, Connecting } move_ = Move::None;
  std::optional<rooms::Message> joinRequest_;
  int pumpId_ = 0;
  // Every change of state_ goes through SetState, which logs it.
  void SetState(RoomClientState state);
  RoomClientState state_ = RoomClientState::Disconnected;
  int region_ = 0;
  std::string gameVersion_;
  std::string playerName_;
  std::string sessionTicket_;
  rooms::RoomKey roomKey_{};  // from the Welcome: what passwords are sealed to
  rooms::Challenge challenge_{};
  bool inLobby_ = false;
  std::vector<rooms::RoomInfo> roomList_;
  bool creating_ = false;
  std::string roomName_;
  int roomMaxPlayers_ = 0;
  RoomEndpoint roomServer_;
  // A join that another server of the cluster answers: the room is joined there, once per JoinRoom.
  // The password is also what a create or join moved to another host seals anew there.
  std::string joinPassword_;
  std::optional<rooms::JoinRoom> redirectedJoin_;
  std::optional<RoomEndpoint> redirectTarget_;  // set until the switch to the room's server
  bool mayRedirect_ = false;
  int actor_ = 0;
  int masterActor_ = 0;
  std::vector<RoomPlayer> players_;
  rooms::Properties properties_;
  int nextViewSerial_ = 1;
  std::map<int, engine::Handle<NetworkView>> views_;
  std::vector<engine::ObjectHandle> spawned_;  // networked creations of the current room
  std::vector<std::function<void()>> deferred_;
};

}  // namespace platform

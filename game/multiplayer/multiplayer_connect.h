// The one network-session component: the connection to the room service (region, lobby, rooms
// with passwords, the master client's heartbeat and the others' watch) and the door of the game's
// remote calls, sent and received through the network view of its object. What the calls do is in
// GameCalls (game_calls.h), the props they name in PropSync (prop_sync.h). The sender's own
// handler runs at once. Outside a room nothing is sent and this client is never the master client.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/task.h"
#include "game/multiplayer/best_region_finder.h"
#include "game/multiplayer/game_call_table.h"
#include "game/multiplayer/game_calls.h"
#include "game/multiplayer/multiplayer_screens.h"
#include "game/multiplayer/network_ids.h"
#include "game/multiplayer/prop_sync.h"
#include "game/multiplayer/room_settings.h"
#include "platform/rooms/network_view.h"
#include "platform/rooms/room_client.h"

namespace game {

// A room of the lobby's list, as the room list screen shows it.
struct RoomListing {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool hasPassword = false;
};

class MultiplayerConnect : public engine::Component {
 public:
  static inline MultiplayerConnect* Instance = nullptr;

  static constexpr const char* kGameVersion = "v1";
  static constexpr int kBestRegion = -1;  // SetRegion / ConnectToServer: the region that answers first
  static constexpr uint8_t kMaxPlayers = 5;
  static constexpr int kHeartbeatIntervalMs = 900;
  static constexpr int kWatchIntervalMs = 2000;
  static constexpr int kConnectionLostPollMs = 1000;   // without a connection-lost dialog
  static constexpr float kMoveObjectAwayDelay = 0.8f;  // seconds a smashed prop stays on the belt
  static constexpr int kScorePerHit = 1;               // the only value a hit adds
  // Real seconds after the master's game over in which another player's game call is taken as sent
  // before that player heard of it (a throw, a rat's drag) and dropped without a warning.
  static constexpr double kLateCallSeconds = 3.0;

  // ---- connection and rooms ----
  float JoinRoomTimer = kDefaultJoinRoomTimer;  // seconds; setting "rooms.joinTimer"
  engine::RoutineHandle JoinRoomTimeout;
  bool joinedRoom = false;      // a room has been entered and accepted
  bool isInRoom = false;        // between entering a room and leaving it
  std::string username;         // this client's player name in the room service
  bool MasterConnected = true;  // set by every heartbeat, cleared by the watch
  bool IsGameOver = false;      // stops the heartbeat and the watch

  std::function<void()> onConnectedToServer;
  std::function<void(const std::string& cause)> onFailedToConnectToServer;
  std::function<void()> onJoinedLobby;
  std::function<void(const std::string& owner, bool isOwner)> onJoinedRoom;
  std::function<void(const std::string& message)> onFailedToJoinRoom;

  // ---- the UI manager's eight callbacks ----
  std::function<void()> StartMultiplayerAsMaster;
  std::function<void()> StartMultiplayerAsNonMaster;
  std::function<void()> OnChangeUI;
  std::function<void()> UpdateScoreUI;
  std::function<void(bool isMultiplayer)> GameOverAction;
  std::function<void(int numberOfPlayers)> UpdateNumberOfPlayers;
  std::function<void(const std::string& owner, bool isOwner)> OnRetryButtonPressed;
  std::function<void()> OnLeftRoomRPC;
  // The screens the connection shows or asks about, installed with the callbacks.
  MultiplayerScreens screens;

  // Remote calls through network ID 1 since the component woke: sent to the room, received from
  // other players, and received but refused by a check.
  struct CallTally {
    int sent = 0;
    int received = 0;
    int rejected = 0;
  };
  const CallTally& callTally() const { return tally_; }

  // ---- prop pools, set to the game's own actions when the component is created ----
  std::function<void(int networkID, const std::string& objectName)> onChangePropParentAndEnable;
  std::function<void(int networkID)> onUnfreezeConstraints;
  std::function<void(int networkID, bool isTarget)> onMoveObjectAway;

  // ---- connection life, called by the UI manager ----
  void SetRegion(int region);
  // Connects with the game version "v1" to `region`'s server (kBestRegion: the region whose server
  // answers first). Returns whether the client is connected when the call returns.
  bool ConnectToServer(const std::string& userName, int region, std::function<void()> onSuccess = {},
                       std::function<void(const std::string&)> onFailure = {});
  // The server checks `password`; this component keeps no copy of it. A wrong one asks the
  // player for the password (screens.DoGetPass) on the first try; on the second the join fails
  // with the service's reason ("The password is wrong.").
  void JoinExistentRoom(const std::string& roomName, std::string password,
                        std::function<void(const std::string&, bool)> onSuccess,
                        std::function<void(const std::string&)> onFailure);
  // A room of at most 5 players with this client as its master; the password goes to the server
  // only, which checks joins against it and never publishes it. The room property "owner" holds
  // this player's name. onFailure gets the service's message if the room cannot be made.
  void CreateNewRoom(const std::string& roomName, std::string password,
                     std::function<void(const std::string&, bool)> onSuccess,
                     std::function<void(const std::string&)> onFailure = {});
  // The master client makes every player leave ("LeaveRoom" to all); another player leaves alone.
  void DoLeaveRoom();
  // Leaves at once: the handler of "LeaveRoom" too.
  void LeaveRoom();
  void Disconnect();
  void SendMasterConnected();  // the master's heartbeat, every 0.9 s until its game ends
  void CheckForConnection();   // the others' watch of it, every 2 s until their game ends

  // ---- what the screens read ----
  bool IsConnected() const;
  bool IsMasterClient() const;
  // Between "LoadLevel" and the end of this peer's game (game over, leaving, or its game scene gone).
  bool IsInGame() const { return inGame_; }
  // The last connection ended because the room service went away (stopped or restarted).
  bool ServerWentAway() const { return serverGoingAway_; }
  std::string RoomName() const;
  std::string MasterClientName() const;
  std::vector<std::string> PlayerNames() const;  // in the room service's order
  std::vector<RoomListing> RoomList() const;     // the lobby's open rooms
  platform::RoomClient* client() const { return client_.get(); }

  // ---- networked objects ----
  // Creates the template here and on every peer of the room, with one network ID; null outside a room.
  engine::GameObject* InstantiateNetworked(const std::string& templateName, engine::Vector3 position,
                                           engine::Quaternion rotation);
  // Removes a networked creation of this player's everywhere; false if it is not one.
  bool DestroyNetworked(engine::GameObject& object);
  // ---- the game's remote calls ----
  // Sends a call of the table to the room with exactly its arguments; the sender's own handler
  // runs at once. Outside a room it goes nowhere (false), unless this peer's game goes on alone
  // after its connection dropped.
  template <class Call, class... Args>
  bool Send(const Args&... args) {
    return SendCall(std::string(Call::name), EncodeCall<Call>(args...));
  }
  PropSync& props() { return props_; }
  const PropSync& props() const { return props_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Connection events of the room client.
  void WireClientEvents();
  void OnClientConnected();
  void OnClientConnectedToMaster();
  void OnClientFailedToConnect(platform::DisconnectCause cause);
  void OnClientDisconnected(platform::DisconnectCause cause);
  void OnClientJoinedLobby();
  void OnClientJoinedRoom();
  void OnClientJoinRoomFailed(int code, const std::string& message);
  void OnClientCreateRoomFailed(int code, const std::string& message);
  void OnClientLeftRoom();
  void OnClientMasterSwitched(const platform::RoomPlayer& master);
  void ConnectToRegion(int region);
  // The connection to `region` (kBestRegion: the first that answers), unless one is being looked for.
  void StartConnecting(int region);
  void RunOwnCall(const platform::RemoteCallInfo& call);

  engine::Routine JoinRoomTimeoutRoutine(std::string roomName);
  void PasswordNotAccepted(const std::string& roomName, const std::string& reason);
  void ShowJoinTimeoutDialog();
  void StopJoinRoomTimeout();
  engine::Routine PlayerListRoutine();
  engine::Task<> Heartbeat(uint64_t epoch);
  engine::Task<> Watch(uint64_t epoch);
  bool LoopStopped(uint64_t epoch) const { return IsGameOver || epoch != loopEpoch_; }
  // Ends this peer's part of a game: no more game calls, heartbeat and watch stop.
  void EndGame();
  void StopLoops();

  // The game calls' door: what comes in from the room passes here first.
  friend class GameCalls;
  friend class PropSync;
  bool SendCall(std::string name, std::vector<platform::RemoteValue> args);
  // False for what must not reach a handler: a call arriving outside a room, or this player's own
  // call coming back (its handler ran when it was sent).
  bool Admit(const platform::RemoteCallInfo& call);
  bool RunningOwnCall() const { return runningOwnCall_; }
  void CountRejected() const {
    if (!runningOwnCall_) ++tally_.rejected;
  }
  // From "LoadLevel" on, this peer plays a game.
  void BeginGame();
  // The master's "GameOver" ended this peer's game.
  void EndGameByGameOver();
  // A game call from `sender` that reached this peer within kLateCallSeconds after its game over.
  bool SentBeforeGameOverReachedIt(int sender) const;

  RoomServiceSettings settings_;
  std::unique_ptr<platform::RoomClient> client_;
  engine::Handle<platform::NetworkView> view_;
  BestRegionFinder bestRegion_;
  int preferredRegion_ = 0;
  bool connectOnceDisconnected_ = false;  // a connect asked for while the last connection went down
  std::string pendingJoinRoom_;
  bool serverGoingAway_ = false;  // the last connection ended with the server's going-away notice
  bool abandonJoin_ = false;      // the join timed out for good: a late entry leaves at once
  bool creatingRoom_ = false;     // a room asked for and not yet entered or refused
  std::function<void(const std::string&)> onFailedToCreateRoom;
  int localActor_ = 0;         // this client's actor number in the current room, kept while leaving
  bool masterOfGame_ = false;  // this peer was the master client when its game started
  bool runningOwnCall_ = false;
  bool inGame_ = false;
  bool gameSceneSeen_ = false;
  uint64_t loopEpoch_ = 0;  // a heartbeat or watch of an older epoch ends at its next step
  double gameOverAt_ = -1;  // real time of the last game's "GameOver" here; -1 while none
  engine::RoutineHandle playerList_;
  mutable CallTally tally_;  // a rejection only logs and counts
  GameCalls calls_{*this};
  PropSync props_{*this};
};

}  // namespace game

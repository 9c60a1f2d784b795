// The network session's connection life: region, connection, lobby, rooms, leaving, the player
// list, and the master's heartbeat with the others' watch of it.
#include "game/multiplayer/multiplayer_connect.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/multiplayer/player_names_panel.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/login.h"
#include "game/session/smash_session_controller.h"
#include "game/throwing/move_player_object.h"
#include "game/ui/ui_base_screen.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"

namespace game {

namespace {

// Calls a hook only if one is installed, since calling an empty std::function throws.
template <class Fn, class... Args>
void Run(const Fn& fn, Args&&... args) {
  if (fn) fn(std::forward<Args>(args)...);
}

void LogMissingScreen(const char* hook) {
  engine::Log::Warning(std::string("MultiplayerConnect: no screens.") + hook + " installed");
}

// Null while there is no UIManager or it has no popup screen, so callers must check.
UIPopup* Popup() {
  return UIManager::Instance ? UIManager::Instance->PopupScreen.get() : nullptr;
}

}  // namespace

void MultiplayerConnect::Awake() {
  if (Instance && Instance != this) {
    engine::Destroy(&gameObject());  // the first one keeps the connection
    return;
  }
  Instance = this;
  PlaceTrashOnBelt::SpawnInRoom = [this](engine::GameObject& prop, engine::Vector3 at, bool isTarget) {
    props().SpawnOnEveryPeer(prop, at, isTarget);
  };
  engine::DontDestroyOnLoad(gameObject());
  settings_ = ReadRoomServiceSettings();
  JoinRoomTimer = settings_.joinRoomTimer;
  client_ = std::make_unique<platform::RoomClient>(settings_.client);
  WireClientEvents();
  platform::NetworkView* view = GetComponent<platform::NetworkView>();
  if (!view) view = &gameObject().AddComponent<platform::NetworkView>();
  view->viewID = kMultiplayerConnectViewId;
  client_->RegisterView(*view);
  view_ = engine::Handle<platform::NetworkView>(view);
  calls_.Register(*view);
  onChangePropParentAndEnable = [this](int networkID, const std::string& objectName) {
    props_.ChangePropParentAndEnable(networkID, objectName);
  };
  onUnfreezeConstraints = [this](int networkID) { props_.UnfreezeConstraints(networkID); };
  onMoveObjectAway = [this](int networkID, bool isTarget) { props_.MoveObjectAway(networkID, isTarget); };
}

void MultiplayerConnect::OnDestroy() {
  if (Instance != this) return;
  Instance = nullptr;
  PlaceTrashOnBelt::SpawnInRoom = nullptr;
  StopLoops();
  bestRegion_.Cancel();
  client_.reset();  // says goodbye to the server; the views forget the client
}

void MultiplayerConnect::Update() {
  bestRegion_.ReleaseFinished();
  // A game this peer has quit (back to the room or the menu) ends here, whatever the others do.
  if (!inGame_) return;
  if (SmashSessionController::Instance) {
    gameSceneSeen_ = true;
  } else if (gameSceneSeen_) {
    engine::Log::Info("MultiplayerConnect: the game scene is gone; this peer has left its game");
    EndGame();
    return;
  }
  if (IsMasterClient()) {
    props_.ReturnPropsLeftSmashed();
    props_.ReturnPropsSwitchedOff();
  }
}

// ---- connection ----

void MultiplayerConnect::WireClientEvents() {
  platform::RoomClient& c = *client_;
  c.OnConnected = [this] { OnClientConnected(); };
  c.OnConnectedToMaster = [this] { OnClientConnectedToMaster(); };
  c.OnFailedToConnect = [this](platform::DisconnectCause cause) { OnClientFailedToConnect(cause); };
  c.OnDisconnected = [this](platform::DisconnectCause cause) { OnClientDisconnected(cause); };
  c.OnJoinedLobby = [this] { OnClientJoinedLobby(); };
  c.OnJoinedRoom = [this] { OnClientJoinedRoom(); };
  c.OnJoinRoomFailed = [this](int code, const std::string& message) {
    OnClientJoinRoomFailed(code, message);
  };
  c.OnCreateRoomFailed = [this](int code, const std::string& message) {
    OnClientCreateRoomFailed(code, message);
  };
  c.OnLeftRoom = [this] { OnClientLeftRoom(); };
  // The room game's certified result: the leaderboard takes this player's score with it.
  c.OnGameResult = [](const std::string& result) { LeaderboardHandler::RoomResult = result; };
  c.OnMasterClientSwitched = [this](const platform::RoomPlayer& master) { OnClientMasterSwitched(master); };
}

void MultiplayerConnect::SetRegion(int region) {
  preferredRegion_ = region;
  // kBestRegion is only a request to search, so the client is not told of it; ConnectToRegion sets
  // the real region once it is known.
  if (region != kBestRegion) client_->SetPreferredRegion(region);
}

bool MultiplayerConnect::ConnectToServer(const std::string& userName, int region,
                                         std::function<void()> onSuccess,
                                         std::function<void(const std::string&)> onFailure) {
  onConnectedToServer = onSuccess ? std::move(onSuccess) : [] {};
  onFailedToConnectToServer =
      onFailure ? std::move(onFailure) : [](const std::string& cause) { engine::Log::Error(cause); };
  onJoinedLobby = [] {};
  onJoinedRoom = [](const std::string&, bool) {};
  username = userName;
  // The room service names the player after the account's ticket; the best-region probes say
  // hello with it too.
  settings_.client.sessionTicket = Login::SessionTicket;
  SetRegion(region);
  // A connection already made or on its way is kept; the callbacks above now answer for it. One
  // still going down is let go first: the connection is made once it is down.
  connectOnceDisconnected_ = client_->state() == platform::RoomClientState::Disconnecting;
  if (client_->state() == platform::RoomClientState::Disconnected) StartConnecting(region);
  return IsConnected();
}

void MultiplayerConnect::StartConnecting(int region) {
  if (bestRegion_.running()) return;
  if (region == kBestRegion) {
    bestRegion_.Start(
        settings_.client, kGameVersion, [this](int found) { ConnectToRegion(found); },
        [this](platform::DisconnectCause cause) { OnClientFailedToConnect(cause); });
  } else {
    ConnectToRegion(region);
  }
}

void MultiplayerConnect::ConnectToRegion(int region) {
  preferredRegion_ = region;
  client_->SetPreferredRegion(region);
  client_->SetPlayerName(username);
  client_->SetSessionTicket(settings_.client.sessionTicket);
  client_->ConnectUsingSettings(kGameVersion);
}

void MultiplayerConnect::Disconnect() {
  connectOnceDisconnected_ = false;
  bestRegion_.Cancel();
  client_->Disconnect();
}

bool MultiplayerConnect::IsConnected() const {
  return client_ && client_->IsConnected();
}

// In a room the client's answer counts. Outside one the result is true only for the master of a
// game still in progress whose client is fully disconnected; while reconnecting it is false.
bool MultiplayerConnect::IsMasterClient() const {
  if (!client_) return false;
  if (client_->InRoom()) return client_->IsMasterClient();
  // A master whose connection dropped plays its game to the end on its own.
  return inGame_ && masterOfGame_ && client_->state() == platform::RoomClientState::Disconnected;
}

void MultiplayerConnect::OnClientConnected() {
  serverGoingAway_ = false;
  Run(onConnectedToServer);
}

void MultiplayerConnect::OnClientConnectedToMaster() {
  // Connecting continues by itself from here: the lobby is asked for, and OnClientJoinedLobby then
  // tells the screens.
  client_->JoinLobby();
}

void MultiplayerConnect::OnClientJoinedLobby() {
  // Set again because ConnectToServer may have stored a new username while keeping a connection
  // already on its way.
  client_->SetPlayerName(username);
  Run(onJoinedLobby);
}

// Serves both a failure of the main client and a region search in which every probe failed.
void MultiplayerConnect::OnClientFailedToConnect(platform::DisconnectCause cause) {
  Run(onFailedToConnectToServer, std::string(platform::DisconnectCauseName(cause)));
}

void MultiplayerConnect::OnClientDisconnected(platform::DisconnectCause cause) {
  engine::Log::Error("Disconnected");
  serverGoingAway_ = cause == platform::DisconnectCause::ServerShutdown;
  if (serverGoingAway_ && !IsInGame()) {
    if (screens.ShowServerGoingAway)
      screens.ShowServerGoingAway(platform::DisconnectCauseMessage(cause));
    else
      LogMissingScreen("ShowServerGoingAway");
  }
  // The room went with the connection. A game in progress goes on: the watch tells the player.
  isInRoom = false;
  joinedRoom = false;
  // A join on its way will never be answered: its screen hears so rather than waiting on.
  if (JoinRoomTimeout) {
    StopJoinRoomTimeout();
    Run(onFailedToJoinRoom, std::string("The connection to the room service was lost."));
  }
  // So will a room being made.
  if (creatingRoom_) OnClientCreateRoomFailed(0, "The connection to the room service was lost.");
  // A connection asked for while the last one went down: it is made now.
  if (connectOnceDisconnected_) {
    connectOnceDisconnected_ = false;
    StartConnecting(preferredRegion_);
  }
}

// ---- rooms ----

void MultiplayerConnect::CreateNewRoom(const std::string& roomName, std::string password,
                                       std::function<void(const std::string&, bool)> onSuccess,
                                       std::function<void(const std::string&)> onFailure) {
  onJoinedRoom = std::move(onSuccess);
  onFailedToCreateRoom = std::move(onFailure);
  // Stays true until the room is joined or creating it fails, so that OnClientDisconnected can
  // report a request that will get no answer.
  creatingRoom_ = true;
  joinedRoom = false;
  // An abandon request left from an earlier join would make OnClientJoinedRoom leave the new room
  // at once.
  abandonJoin_ = false;
  platform::RoomOptions options;
  options.maxPlayers = kMaxPlayers;
  options.password = std::move(password);
  // Guests read this property in OnClientJoinedRoom to learn whose room it is.
  options.properties["owner"] = username;
  if (!client_->CreateRoom(roomName, std::move(options)))
    OnClientCreateRoomFailed(0, "Not connected to the room service.");
}

void MultiplayerConnect::OnClientCreateRoomFailed(int, const std::string& message) {
  // Cleared before the handler runs, since the handler may call CreateNewRoom, which sets it
  // again.
  creatingRoom_ = false;
  if (onFailedToCreateRoom) {
    onFailedToCreateRoom(message);
  } else {
    engine::Log::Error("Creating the room failed: " + message);
  }
}

// Sends the request and starts a timer. The outcome arrives through OnClientJoinedRoom,
// OnClientJoinRoomFailed, the timeout routine or a lost connection, whichever comes first.
void MultiplayerConnect::JoinExistentRoom(const std::string& roomName, std::string password,
                                          std::function<void(const std::string&, bool)> onSuccess,
                                          std::function<void(const std::string&)> onFailure) {
  onJoinedRoom = std::move(onSuccess);
  onFailedToJoinRoom = std::move(onFailure);
  joinedRoom = false;
  abandonJoin_ = false;
  // Kept for the password prompt, as the failure event brings only a code and a message.
  pendingJoinRoom_ = roomName;
  // The password goes to the server, which checks it; nothing here keeps it.
  const bool asked = client_->JoinRoom(roomName, std::move(password));
  password.clear();
  if (!asked) {
    const platform::RoomClientState state = client_->state();
    Run(onFailedToJoinRoom,
        std::string(state == platform::RoomClientState::Joining ? "The last join is still unanswered."
                    : client_->InRoom()                         ? "Leave the current room first."
                                                                : "Not connected to the room service."));
    return;
  }
  // A timer left from an earlier attempt would report this join as late too soon.
  StopJoinRoomTimeout();
  JoinRoomTimeout = StartRoutine(JoinRoomTimeoutRoutine(roomName));
}

void MultiplayerConnect::OnClientJoinedRoom() {
  creatingRoom_ = false;
  isInRoom = true;
  localActor_ = client_->LocalActorNumber();
  StopRoutine(playerList_);
  playerList_ = StartRoutine(PlayerListRoutine());
  if (abandonJoin_) {
    abandonJoin_ = false;
    client_->LeaveRoom();
    return;
  }
  StopJoinRoomTimeout();
  joinedRoom = true;
  if (IsMasterClient()) {
    Run(onJoinedRoom, client_->playerName(), true);
    return;
  }
  // The room's maker is its owner while it is in the room; once gone, the master who took over.
  std::string owner = client_->GetRoomPropertyText("owner").value_or(MasterClientName());
  const std::vector<std::string> present = PlayerNames();
  if (std::find(present.begin(), present.end(), owner) == present.end()) owner = MasterClientName();
  Run(onJoinedRoom, owner, false);
}

void MultiplayerConnect::OnClientJoinRoomFailed(int code, const std::string& message) {
  StopJoinRoomTimeout();
  if (code == static_cast<int>(rooms::ErrorCode::WrongPassword)) {
    PasswordNotAccepted(pendingJoinRoom_, message);
    return;
  }
  Run(onFailedToJoinRoom, message);
}

// The room wants another password than the one given: a join without one asks the player for it;
// a typed one that is refused ends the join with the service's reason, and the next join of the
// room asks again.
void MultiplayerConnect::PasswordNotAccepted(const std::string& roomName, const std::string& reason) {
  const std::string why =
      reason.empty() ? std::string(rooms::ErrorMessage(rooms::ErrorCode::WrongPassword)) : reason;
  if (!screens.HasAlreadyTriedToJoinRoom || !screens.DoGetPass) {
    LogMissingScreen("DoGetPass");
    Run(onFailedToJoinRoom, why);
    return;
  }
  Run(screens.HideLobbyScreen);
  if (!screens.HasAlreadyTriedToJoinRoom()) {
    screens.DoGetPass(roomName);
    return;
  }
  Run(screens.ClearHasAlreadyTriedToJoinRoom);
  Run(onFailedToJoinRoom, why);
}

// The name is taken by value because the routine outlives the caller's string across its wait.
engine::Routine MultiplayerConnect::JoinRoomTimeoutRoutine(std::string roomName) {
  Run(screens.HideLobbyScreen);
  co_await engine::WaitForSeconds(JoinRoomTimer);
  if (joinedRoom) co_return;
  // The wait is over, and OnClientDisconnected takes a set handle for a join still pending, so
  // leaving it set would report the failure twice.
  JoinRoomTimeout = {};
  engine::Log::Warning("Joining room \"" + roomName + "\" took too long");
  if (!screens.HasAlreadyTriedToJoinRoom || !screens.DoGetPass) {
    LogMissingScreen("DoGetPass");
    Run(onFailedToJoinRoom, std::string("Couldn't reach room for too long"));
    co_return;
  }
  // A first timeout offers the password prompt as another try; a later one ends in the dialog.
  if (!screens.HasAlreadyTriedToJoinRoom()) {
    screens.DoGetPass(roomName);
    co_return;
  }
  ShowJoinTimeoutDialog();
}

void MultiplayerConnect::ShowJoinTimeoutDialog() {
  // A join still on its way when the player gives up leaves the room as soon as it arrives.
  if (client_->state() == platform::RoomClientState::Joining) abandonJoin_ = true;
  if (UIPopup* popup = Popup()) {
    engine::Handle<MultiplayerConnect> self(this);
    popup->ShowMessage("Timeout", "Couldn't reach room for too long",
                       PopupButton{"OK", [self] {
                                     if (UIPopup* p = Popup()) p->Hide();
                                     if (UIManager::Instance)
                                       UIManager::Instance->Router().Show(Screen::MainMenu);
                                     if (!self) return;
                                     platform::RoomClient& client = *self->client_;
                                     if (client.state() == platform::RoomClientState::Joining)
                                       self->abandonJoin_ = true;
                                     if (client.InRoom() && !client.LeaveRoom())
                                       engine::Log::Error("Error leaving room");
                                   }});
  } else {
    engine::Log::Error("Couldn't reach room for too long");
  }
  Run(screens.HideJoinRoomScreen);
  Run(screens.ClearHasAlreadyTriedToJoinRoom);
}

void MultiplayerConnect::StopJoinRoomTimeout() {
  StopRoutine(JoinRoomTimeout);
}

void MultiplayerConnect::OnClientLeftRoom() {
  isInRoom = false;
  joinedRoom = false;
  localActor_ = 0;
  // LeaveRoom may have ended the game already; ending it twice only advances the loop epoch again.
  EndGame();
}

void MultiplayerConnect::OnClientMasterSwitched(const platform::RoomPlayer& master) {
  engine::Log::Info("MultiplayerConnect: " + master.name + " is the master client now");
  // The owner who made the room has gone: the one who took over is named instead.
  Run(screens.ShowRoomOwner, master.name);
}

void MultiplayerConnect::LeaveRoom() {
  engine::Log::Error("LeaveRoom()");
  // Ends the game before leaving, so the heartbeat stops with it. OnLeftRoomRPC below runs even if
  // the client was not in a room.
  EndGame();
  if (client_->InRoom()) client_->LeaveRoom();
  Run(OnLeftRoomRPC);
}

void MultiplayerConnect::DoLeaveRoom() {
  if (!IsMasterClient() || !Send<calls::LeaveRoom>()) LeaveRoom();
}

engine::Routine MultiplayerConnect::PlayerListRoutine() {
  while (isInRoom) {
    const std::vector<std::string> names = PlayerNames();
    if (PlayerNamesPanel* panel = PlayerNamesPanel::Instance) {
      panel->Populate(names);
      std::vector<std::string> marks;
      const platform::RoomPlayer* master = client_ ? client_->MasterClient() : nullptr;
      if (client_)
        for (const platform::RoomPlayer& player : client_->PlayerList())
          marks.push_back(
              PlayerNamesPanel::MarkOf(player.isLocal, master && master->actorNumber == player.actorNumber));
      panel->SetMarks(marks);
    }
    Run(UpdateNumberOfPlayers, static_cast<int>(names.size()));
    co_await engine::NextFrame();
  }
}

std::string MultiplayerConnect::RoomName() const {
  // There is no client in a turned-away duplicate or after OnDestroy, hence the checks in these
  // getters.
  return client_ ? client_->roomName() : std::string();
}

std::string MultiplayerConnect::MasterClientName() const {
  const platform::RoomPlayer* master = client_ ? client_->MasterClient() : nullptr;
  return master ? master->name : std::string();
}

std::vector<std::string> MultiplayerConnect::PlayerNames() const {
  std::vector<std::string> names;
  if (client_)
    for (const platform::RoomPlayer& player : client_->PlayerList()) names.push_back(player.name);
  return names;
}

std::vector<RoomListing> MultiplayerConnect::RoomList() const {
  std::vector<RoomListing> rooms;
  if (!client_) return rooms;
  for (const rooms::RoomInfo& info : client_->RoomList())
    if (info.isOpen) rooms.push_back({info.name, info.playerCount, info.maxPlayers, info.hasPassword});
  return rooms;
}

// ---- heartbeat and watch ----

void MultiplayerConnect::SendMasterConnected() {
  // StopLoops leaves this true, so it must be reset before a new loop starts.
  IsGameOver = false;
  // Heartbeat and Watch draw their numbers from one counter, so starting either outdates any loop
  // begun before. If the counter stands at 4, this loop gets 5 and a sleeping loop still holds 4.
  engine::Start(Heartbeat(++loopEpoch_), "SendMasterConnected");
}

engine::Task<> MultiplayerConnect::Heartbeat(uint64_t epoch) {
  engine::Handle<MultiplayerConnect> self(this);
  for (;;) {
    if (!self || self->LoopStopped(epoch)) co_return;
    self->Send<calls::MasterConnectedRpc>();
    co_await engine::Delay(kHeartbeatIntervalMs);
  }
}

void MultiplayerConnect::CheckForConnection() {
  IsGameOver = false;
  MasterConnected = true;  // the first check passes: the master's first beat may still be on its way
  engine::Start(Watch(++loopEpoch_), "CheckForConnection");
}

engine::Task<> MultiplayerConnect::Watch(uint64_t epoch) {
  engine::Handle<MultiplayerConnect> self(this);
  for (;;) {
    if (!self || self->LoopStopped(epoch)) co_return;
    if (self->MasterConnected) {
      engine::Log::Error(" Master Is Connected");
      // Uses up the beat: the next pass finds this true only if another has arrived in the
      // meantime.
      self->MasterConnected = false;
    } else if (self->screens.ShowConnectionLost) {
      // The watch rests until the hook's task completes, so the notice is not opened again while
      // it is showing.
      co_await self->screens.ShowConnectionLost();
    } else {
      LogMissingScreen("ShowConnectionLost");
      // Polls until a beat returns or the loop is stopped, so the missing hook is logged once per
      // loss rather than on every pass. The handle is tested again after each delay.
      while (self && !self->LoopStopped(epoch) && !self->MasterConnected)
        co_await engine::Delay(kConnectionLostPollMs);
    }
    // Whatever happened during the waits above, the test at the top of the loop runs before the
    // component is used again.
    co_await engine::Delay(kWatchIntervalMs);
  }
}

void MultiplayerConnect::StopLoops() {
  IsGameOver = true;
  // The flag alone is not enough: a new game resets it, and an old loop still asleep would then
  // wake and carry on beside the new one.
  ++loopEpoch_;
}

void MultiplayerConnect::BeginGame() {
  inGame_ = true;
  gameOverAt_ = -1;
  gameSceneSeen_ = false;
  masterOfGame_ = IsMasterClient();
}

// Called on leaving the room and when the game scene disappears, but not on a lost connection,
// after which the game goes on. Clearing masterOfGame_ also ends the mastership that
// IsMasterClient grants a disconnected master.
void MultiplayerConnect::EndGame() {
  inGame_ = false;
  gameSceneSeen_ = false;
  masterOfGame_ = false;
  StopLoops();
}

void MultiplayerConnect::EndGameByGameOver() {
  EndGame();
  gameOverAt_ = engine::Time::realtimeAsDouble();
}

bool MultiplayerConnect::SentBeforeGameOverReachedIt(int sender) const {
  if (gameOverAt_ < 0) return false;
  const platform::RoomPlayer* master = client_ ? client_->MasterClient() : nullptr;
  // The master sent the game over itself: what it sends after it is out of a game.
  if (master && master->actorNumber == sender) return false;
  return engine::Time::realtimeAsDouble() - gameOverAt_ <= kLateCallSeconds;
}

// ---- the game calls' door ----

bool MultiplayerConnect::SendCall(std::string name, std::vector<platform::RemoteValue> args) {
  platform::RemoteCallInfo own{localActor_, kMultiplayerConnectViewId, name, args};
  if (client_ && client_->InRoom()) {
    if (!client_->SendRemoteCall(kMultiplayerConnectViewId, std::move(name), std::move(args))) {
      engine::Log::Error("MultiplayerConnect: \"" + own.name + "\" could not be sent");
      return false;
    }
    ++tally_.sent;
  } else if (!inGame_) {
    return false;  // outside a room a call goes nowhere
  }
  // In a room the sender's handler runs now; a game whose connection dropped goes on here alone.
  RunOwnCall(own);
  return true;
}

void MultiplayerConnect::RunOwnCall(const platform::RemoteCallInfo& call) {
  platform::NetworkView* view = view_.get();
  if (!view) return;
  const bool outer = runningOwnCall_;
  runningOwnCall_ = true;
  view->Invoke(call);
  runningOwnCall_ = outer;
}

bool MultiplayerConnect::Admit(const platform::RemoteCallInfo& call) {
  if (runningOwnCall_) return true;
  if (!client_ || !client_->InRoom()) return false;  // left or leaving: what still comes in changes nothing
  if (call.senderActor == localActor_) return false;
  ++tally_.received;
  return true;
}

// ---- networked objects ----

engine::GameObject* MultiplayerConnect::InstantiateNetworked(const std::string& templateName,
                                                             engine::Vector3 position,
                                                             engine::Quaternion rotation) {
  return client_->Instantiate(templateName, position, rotation);
}

bool MultiplayerConnect::DestroyNetworked(engine::GameObject& object) {
  platform::NetworkView* view = object.GetComponent<platform::NetworkView>();
  // False for an object without a view or with creator 0, and such an object is left untouched.
  return view && view->creatorActor != 0 && client_->DestroyNetworked(view->viewID);
}

}  // namespace game

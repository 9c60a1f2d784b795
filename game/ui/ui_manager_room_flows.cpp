// The UI manager between the menu and play: the start of a single-player game, the connection to
// the room service, creating and joining rooms, the room screen and the room-service callbacks.
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/multiplayer/room_name_generator.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/stored_credentials.h"
#include "game/session/game_score.h"
#include "game/session/ui_hud.h"
#include "game/throwing/move_player_object.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/screen_button.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "platform/analytics/analytics.h"

namespace game {

namespace {

// Takes the player from the menu into a running level, alone or through a room. Each flow swaps
// the screens itself and leaves the slow work to a scene load or to MultiplayerConnect, whose
// callbacks bring the result back. Multiplayer runs from ConnectToRoomService to the lobby,
// through CreateRoom or JoinRoom to ShowRoom, and StartMultiplayerCommon then loads the level.
// Callbacks hold a handle to the manager and test it before use, since an answer or a button press
// may come after the manager is gone.
constexpr int kLevelSceneIndex = 2;
constexpr const char* kLevelSceneName = "Level";
constexpr int kUsRegionCode = 1;

// A handle whose screen is absent gives null here and the call does nothing, so the flows below
// can name screens without testing each one.
template <class T>
void ShowScreen(const engine::Handle<T>& screen) {
  if (auto* s = screen.get()) s->Show();
}
template <class T>
void HideScreen(const engine::Handle<T>& screen) {
  if (auto* s = screen.get()) s->Hide();
}

}  // namespace

void UIManager::StartSingleplayerGame() {
  // The level is loaded additively, so another load would put a second copy beside the first. The
  // check comes before any screen or mode changes, so a refused press leaves everything as it was.
  if (engine::Engine::Current()->scenes().GetSceneByName(kLevelSceneName)) {
    engine::Log::Warning("A game is already loaded; the single-player button starts no second one");
    return;
  }
  HideButton(ExitMultiplayerGameButton);
  GameState = GameMode::Singleplayer;
  HideScreen(MainMenuScreen);
  HideButton(RePositionConveyorButton);
  HideButton(DisableARButton);
  HideScreen(BackgroundPanel);
  // Set before the load begins, so the value is already right when the level's objects come up;
  // StartMultiplayerCommon sets it false at the same point.
  if (IsSinglePlayer) IsSinglePlayer->Value = true;
  // The HUD itself comes with the first objective's "Got it!".
  if (UIHUD* hud = HUDScreen.get()) hud->ShowPauseButton(true);
  StartRoutine(WaitForSceneToLoad());
  platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete, "OnSingleplayerButtonClicked");
}

// Both kinds of game load the level through this routine. It looks once a frame until the load is
// done, and only then may LoadGame run, and only where IsSessionController() holds; elsewhere the
// scene is loaded and nothing more happens here.
engine::Routine UIManager::WaitForSceneToLoad() {
  auto load =
      engine::Engine::Current()->scenes().LoadSceneAsync(kLevelSceneIndex, engine::LoadSceneMode::Additive);
  while (!load->isDone()) co_await engine::NextFrame();
  if (IsSessionController()) LoadGame();
}

// One attempt to reach the room service at a time; its refusal leads back to the menu. Already
// connected (after a logout, say), the lobby comes at once.
void UIManager::ConnectToRoomService() {
  if (connecting_) return;
  UIPopup* popup = PopupScreen.get();
  if (popup) popup->SetMessage("Connecting...", "").SetWaitingMode();
  HideScreen(MainMenuScreen);
  HideButton(RePositionConveyorButton);
  HideButton(DisableARButton);
  if (popup) popup->Show();
  MultiplayerConnect* connect = MultiplayerConnect::Instance;
  if (!connect) return ShowErrorThenMainMenu("No room service in this game");
  engine::Handle<UIManager> self(this);
  // One handler serves both the immediate case and the later answer, so the popup gives way to the
  // lobby in the same way in each.
  auto connected = [self] {
    if (!self) return;
    self->connecting_ = false;
    platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete,
                                          "OnMultiplayerButtonClicked");
    HideScreen(self->PopupScreen);
    ShowScreen(self->LobbyScreen);
  };
  if (connect->IsConnected()) return connected();
  // Raised only once a request is really about to go out: the two returns above would otherwise
  // leave it set and block later attempts. StartLogin also refuses to run while it is set.
  connecting_ = true;
  connect->ConnectToServer(
      StoredCredentials::Username(), kUsRegionCode, connected, [self](const std::string& message) {
        if (!self) return;
        // Cleared before the error is shown, so that a new attempt from the menu is not turned
        // away by the guard at the top.
        self->connecting_ = false;
        // Back on the menu as after choosing to play offline: both AR buttons as AR allows.
        self->ShowErrorThenMainMenu("Could not reach the room service (" + message + ").", [self] {
          if (self) self->SetButtonPerAR(self->DisableARButton);
        });
      });
}

// Nothing is requested here. "Yes" turns this same popup into the password entry, while "No" goes
// straight to DoCreateRoom with a generated name.
void UIManager::AskToCreateRoom() {
  HideScreen(LobbyScreen);
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  engine::Handle<UIManager> self(this);
  popup->SetMessage("Create Game", "Do you want to use a password")
      .SetPrimary("Yes",
                  [self] {
                    if (self && self->PopupScreen) self->PopupScreen->SetGetPasswordPopup(nullptr);
                  })
      .SetSecondary("No",
                    [self] {
                      if (self && self->DoCreateRoom)
                        self->DoCreateRoom(RoomNameGenerator::GenerateRoomName(), "");
                    })
      .SetNormalPopup()
      .SetSingleOption(false);
  popup->Show();
  PlayButtonClick();
}

void UIManager::CreateRoom(const std::string& roomName, const std::string& password) {
  if (UIPopup* popup = PopupScreen.get()) {
    popup->SetMessage("Creating room", "").SetWaitingMode();
    popup->Show();
    popup->SetNoContentPopup();
  }
  if (!MultiplayerConnect::Instance) return;
  engine::Handle<UIManager> self(this);
  // The waiting popup stays up until one of these two answers: success hides it in ShowRoom,
  // refusal reuses it for the message in CreateRoomRefused.
  MultiplayerConnect::Instance->CreateNewRoom(
      roomName, password,
      [self](const std::string& owner, bool isOwner) {
        if (self) self->ShowRoom(owner, isOwner);
      },
      [self](const std::string& message) {
        if (self) self->CreateRoomRefused(message);
      });
}

void UIManager::JoinRoom(const std::string& roomName, const std::string& password) {
  if (UIPopup* popup = PopupScreen.get()) {
    popup->SetMessage("Joining room", "").SetWaitingMode();
    popup->Show();
    popup->SetNoContentPopup();
  }
  if (!MultiplayerConnect::Instance) return;
  engine::Handle<UIManager> self(this);
  MultiplayerConnect::Instance->JoinExistentRoom(
      roomName, password,
      [self](const std::string& owner, bool isOwner) {
        if (self) self->ShowRoom(owner, isOwner);
      },
      [self](const std::string& message) {
        // A manager that is gone and a missing popup both end up as null here, so one test covers
        // the two.
        UIPopup* popup = self ? self->PopupScreen.get() : nullptr;
        if (!popup) return;
        popup->Hide();
        // The popup that showed the wait is refilled with the error. The join screen is hidden
        // beneath it and comes back when OK is pressed.
        popup->SetMessage("Error", message).SetPrimary("OK", [self] {
          if (!self) return;
          HideScreen(self->PopupScreen);
          ShowScreen(self->JoinRoomScreen);
        });
        popup->SetSingleOption(true);
        popup->Show();
        popup->SetNormalPopup();
        HideScreen(self->JoinRoomScreen);
      });
}

void UIManager::AskForPassword(const std::string& roomName) {
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  popup->Hide();
  popup->SetGetPasswordPopup(nullptr).SetMessage("Enter Password", "");
  popup->Show();
  engine::Handle<UIManager> self(this);
  // The room name is captured by value, because the press comes long after this call and its
  // reference argument have ended.
  popup->SetPrimary("Confirm", [self, roomName] {
    if (!self) return;
    // Set on confirming, not on asking, so cancelling the prompt does not count as a try. ShowRoom
    // clears it once a room is entered.
    self->HasAlreadyTriedToJoinRoom = true;
    // The typed password leaves the field as soon as it is read; only the server keeps it.
    std::string password;
    if (UIPopup* popup = self->PopupScreen.get()) {
      password = popup->GetInputText();
      if (auto* field = popup->InputField.get()) field->SetText("");
    }
    if (self->DoJoinRoom) self->DoJoinRoom(roomName, password);
  });
  popup->SetSecondary("Cancel", [self] {
    if (!self) return;
    ShowScreen(self->JoinRoomScreen);
    HideScreen(self->PopupScreen);
  });
}

// Both creating and joining end here. The play button starts out following ownership alone;
// UpdateNumberOfPlayers adjusts it as the count changes.
UIManager& UIManager::ShowRoom(const std::string& owner, bool isOwner) {
  HasAlreadyTriedToJoinRoom = false;
  HideScreen(PopupScreen);
  ShowScreen(InRoomScreen);
  HideScreen(JoinRoomScreen);
  HideScreen(EndGameScreen);
  ShowScreen(BackgroundPanel);
  if (UIRoom* room = InRoomScreen.get()) room->SetOwnerText(owner).SetPlayButtonActive(isOwner);
  return *this;
}

void UIManager::UpdateNumberOfPlayers(int value) {
  UIRoom* room = InRoomScreen.get();
  if (!room) return;
  // The master needs company to start: a count of 1 turns the button off, 2 turns it on. For other
  // players the button keeps the state ShowRoom gave it.
  if (MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient())
    room->SetPlayButtonActive(value > 1);
  room->SetNumberOfPlayersText(value);
}

// The multiplayer counterpart of StartSingleplayerGame: here the exit button is shown and the
// pause button hidden, the reverse of a solo game.
void UIManager::StartMultiplayerCommon() {
  ShowScreen(HUDScreen);
  HideScreen(InRoomScreen);
  HideScreen(BackgroundPanel);
  if (auto* b = ExitMultiplayerGameButton.get()) b->gameObject().SetActive(true);
  if (IsSinglePlayer) IsSinglePlayer->Value = false;
  if (UIHUD* hud = HUDScreen.get()) hud->ShowPauseButton(false);
  StartRoutine(WaitForSceneToLoad());
}

void UIManager::ChangeUIForPlay() {
  if (ShootScriptMultiplayer::Instance) ShootScriptMultiplayer::Instance->isPaused = false;
  ShowScreen(HUDScreen);
  HideScreen(PopupScreen);
  if (!MultiplayerConnect::Instance) return;
  // The player's object is created at the origin without rotation and then moved to the camera; if
  // none was created, the move is skipped.
  engine::GameObject* player = MultiplayerConnect::Instance->InstantiateNetworked(
      "PlayerObject", engine::Vector3{0, 0, 0}, engine::Quaternion::Identity());
  if (player && MovePlayerObject::Instance) MovePlayerObject::Instance->MoveObjectToCamera(player);
}

void UIManager::OnGameOver(bool isMultiplayer) {
  GameState = GameMode::Menu;
  ShowAdAtEndOfGame(isMultiplayer);
}

// Leaving a room also drops the connection to the room service, not just the room. The score is
// posted only when the device reports a network.
void UIManager::OnLeftRoom() {
  HideScreen(InRoomScreen);
  HideScreen(EndGameScreen);
  ShowMainMenuPerAR();
  if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->Disconnect();
  if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
    LeaderboardHandler::PostScoreToLeaderboard(GameScore::Value());
}

// This only asks to leave; the room and end-game screens are put away in OnLeftRoom.
void UIManager::LeaveRoom() {
  HideScreen(HUDScreen);
  if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->DoLeaveRoom();
}

}  // namespace game

/*
 * Moves the player between menu, lobby, room and game by turning the room service's answers into a
 * state, a screen and a popup. Connect leads to the lobby, CreateRoom and JoinRoom lead through
 * Entered to the room screen, GameStarts and GameOver move between room and game, and LeftRoom and
 * ServerGoingAway end in Offline. Callbacks hold a handle to the UI manager and come back through
 * Rooms(), so an answer that arrives after the UI has gone does nothing. ConnectionLost stands
 * apart: it freezes the game and polls until the master is back or the game has ended, without
 * touching the state.
 */
#include "game/ui/room_flow.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/multiplayer/room_name_generator.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/stored_credentials.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/sound_manager.h"
#include "game/session/ui_hud.h"
#include "game/throwing/move_player_object.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/screen_button.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "platform/analytics/analytics.h"
#include "platform/rooms/disconnect_cause.h"

namespace game {

namespace {

constexpr int kUsRegionCode = 1;

}  // namespace

const char* RoomFlow::ToText(State state) {
  switch (state) {
    case State::Offline:
      return "Offline";
    case State::Connecting:
      return "Connecting";
    case State::Connected:
      return "Connected";
    case State::Creating:
      return "Creating";
    case State::Joining:
      return "Joining";
    case State::InRoom:
      return "InRoom";
    case State::InGame:
      return "InGame";
  }
  return "?";
}

void RoomFlow::SetState(State next) {
  if (next == state_) return;
  engine::Log::Debug(std::string("Room flow ") + ToText(state_) + " -> " + ToText(next));
  state_ = next;
}

void RoomFlow::Connect() {
  // Only a connection attempt in progress is refused; an existing connection is handled further
  // down by going straight to the lobby.
  if (state_ == State::Connecting) return;
  ui_.Router().Leave(Screen::MainMenu);
  ui_.HideButton(ui_.RePositionConveyorButton);
  ui_.HideButton(ui_.DisableARButton);
  if (UIPopup* popup = ui_.PopupScreen.get()) popup->ShowWaiting("Connecting...");
  MultiplayerConnect* connect = MultiplayerConnect::Instance;
  if (!connect) return ui_.ShowErrorThenMainMenu("No room service in this game");
  engine::Handle<UIManager> ui(&ui_);
  // One ending for both ways in: called directly when the connection already exists, or by the
  // service once it is made. It captures the handle by value because it may run long after Connect
  // has returned.
  auto connected = [ui] {
    if (!ui) return;
    ui->Rooms().SetState(State::Connected);
    platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete,
                                          "OnMultiplayerButtonClicked");
    ui->HidePopup();
    ui->Router().Show(Screen::Lobby);
  };
  if (connect->IsConnected()) return connected();
  // Set before the request goes out, so an answer given during the call is not overwritten by
  // Connecting. CreateRoom and JoinRoom keep the same order.
  SetState(State::Connecting);
  connect->ConnectToServer(
      StoredCredentials::Username(), kUsRegionCode, connected, [ui](const std::string& message) {
        if (!ui) return;
        ui->Rooms().SetState(State::Offline);
        // Back on the menu as after choosing to play offline: both AR buttons as AR allows.
        ui->ShowErrorThenMainMenu("Could not reach the room service (" + message + ").", [ui] {
          if (ui) ui->SetButtonPerAR(ui->DisableARButton);
        });
      });
}

// "No" creates the room at once under a generated name; "Yes" only turns the popup into the
// password prompt, and no room is made yet.
void RoomFlow::AskToCreateRoom() {
  ui_.Router().Leave(Screen::Lobby);
  UIPopup* popup = ui_.PopupScreen.get();
  if (!popup) return;
  engine::Handle<UIManager> ui(&ui_);
  popup->ShowMessage("Create Game", "Do you want to use a password",
                     PopupButton{"Yes",
                                 [ui] {
                                   if (ui && ui->PopupScreen) ui->PopupScreen->SetGetPasswordPopup(nullptr);
                                 }},
                     PopupButton{"No", [ui] {
                                   // Goes through the manager's DoCreateRoom hook rather than
                                   // calling CreateRoom here, and does nothing when no hook is
                                   // set.
                                   if (ui && ui->DoCreateRoom)
                                     ui->DoCreateRoom(RoomNameGenerator::GenerateRoomName(), "");
                                 }});
  PlayButtonClick();
}

void RoomFlow::CreateRoom(const std::string& roomName, const std::string& password) {
  if (UIPopup* popup = ui_.PopupScreen.get()) popup->ShowWaiting("Creating room");
  if (!MultiplayerConnect::Instance) return;
  SetState(State::Creating);
  engine::Handle<UIManager> ui(&ui_);
  MultiplayerConnect::Instance->CreateNewRoom(
      roomName, password,
      [ui](const std::string& owner, bool isOwner) {
        if (ui) ui->Rooms().Entered(owner, isOwner);
      },
      [ui](const std::string& message) {
        if (ui) ui->Rooms().CreateRefused(message);
      });
}

// A refused room leaves the server connection standing, so the state falls back to Connected, not
// Offline, and the player returns to the lobby.
void RoomFlow::CreateRefused(const std::string& message) {
  SetState(State::Connected);
  // With no popup to show the reason, the lobby comes back at once instead of after the player's
  // answer.
  if (!ui_.PopupScreen) return ui_.Router().Show(Screen::Lobby);
  engine::Handle<UIManager> ui(&ui_);
  ui_.ShowError(message, [ui] {
    if (!ui) return;
    ui->HidePopup();
    ui->Router().Show(Screen::Lobby);
  });
}

void RoomFlow::JoinRoom(const std::string& roomName, const std::string& password) {
  if (UIPopup* popup = ui_.PopupScreen.get()) popup->ShowWaiting("Joining room");
  if (!MultiplayerConnect::Instance) return;
  SetState(State::Joining);
  engine::Handle<UIManager> ui(&ui_);
  MultiplayerConnect::Instance->JoinExistentRoom(
      roomName, password,
      [ui](const std::string& owner, bool isOwner) {
        if (ui) ui->Rooms().Entered(owner, isOwner);
      },
      [ui](const std::string& message) {
        if (ui) ui->Rooms().JoinRefused(message);
      });
}

void RoomFlow::JoinRefused(const std::string& message) {
  SetState(State::Connected);
  ui_.HasAlreadyTriedToJoinRoom = false;  // the next join of a locked room asks for its password again
  if (!ui_.PopupScreen) return;
  // The join screen makes way for the error and is shown again by the callback below, once the
  // player has dismissed the message.
  ui_.Router().Leave(Screen::JoinRoom);
  engine::Handle<UIManager> ui(&ui_);
  ui_.ShowError(message, [ui] {
    if (!ui) return;
    ui->HidePopup();
    ui->Router().Show(Screen::JoinRoom);
  });
}

void RoomFlow::AskForPassword(const std::string& roomName) {
  UIPopup* popup = ui_.PopupScreen.get();
  if (!popup) return;
  // Hidden while its content is swapped, then shown again as the password prompt. The buttons are
  // set last; they keep the room's name by value, since the answer comes after this call has
  // returned.
  popup->Hide();
  popup->SetGetPasswordPopup(nullptr).SetMessage("Enter Password", "");
  popup->Show();
  engine::Handle<UIManager> ui(&ui_);
  popup->SetPrimary("Confirm", [ui, roomName] {
    if (!ui) return;
    // Marks that a password was given for this attempt. Entered and JoinRefused both clear it, so
    // it lasts for one try.
    ui->HasAlreadyTriedToJoinRoom = true;
    // The typed password leaves the field as soon as it is read; only the server keeps it.
    UIPopup* popup = ui->PopupScreen.get();
    const std::string password = popup ? popup->TakeInputText() : std::string();
    if (ui->DoJoinRoom) ui->DoJoinRoom(roomName, password);
  });
  popup->SetSecondary("Cancel", [ui] {
    if (!ui) return;
    // What was typed goes with the prompt: the next one starts empty.
    if (UIPopup* popup = ui->PopupScreen.get()) popup->TakeInputText();
    ui->Router().Show(Screen::JoinRoom);
    ui->HidePopup();
  });
}

// Where creating and joining meet: both success callbacks end here, and isOwner decides whether
// the play button starts out active.
void RoomFlow::Entered(const std::string& owner, bool isOwner) {
  SetState(State::InRoom);
  ui_.HideButton(ui_.ExitMultiplayerGameButton);  // the room screen has its own way out
  ui_.HasAlreadyTriedToJoinRoom = false;
  ui_.HidePopup();
  ui_.Router().Show(Screen::Room, Backdrop::On);
  if (UIRoom* room = ui_.InRoomScreen.get()) room->SetOwnerText(owner).SetPlayButtonActive(isOwner);
}

// Changes the label only. If this player has become the master, the play button follows at the
// next UpdateNumberOfPlayers.
void RoomFlow::OwnerChanged(const std::string& owner) {
  if (UIRoom* room = ui_.InRoomScreen.get()) room->SetOwnerText(owner);
}

void RoomFlow::UpdateNumberOfPlayers(int value) {
  UIRoom* room = ui_.InRoomScreen.get();
  if (!room) return;
  // Only the master's button follows the count: alone in the room (1) it is off, with a second
  // player (2) it comes on. For the others the button stays as Entered left it.
  if (MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient())
    room->SetPlayButtonActive(value > 1);
  room->SetNumberOfPlayersText(value);
}

void RoomFlow::GameStarts() {
  SetState(State::InGame);
  ui_.Router().Show(Screen::HUD, Backdrop::Off);
  // As in a game alone: the AR buttons leave the corner to the game until it ends.
  ui_.HideButton(ui_.RePositionConveyorButton);
  ui_.HideButton(ui_.DisableARButton);
  if (auto* b = ui_.ExitMultiplayerGameButton.get()) b->gameObject().SetActive(true);
  // The single-player flag is cleared before LoadLevel below, so whatever reads it while the level
  // loads already finds a multiplayer game.
  if (ui_.IsSinglePlayer) ui_.IsSinglePlayer->Value = false;
  if (UIHUD* hud = ui_.HUDScreen.get()) hud->ShowPauseButton(false);
  ui_.LoadLevel();
  ui_.GameState = GameMode::Multiplayer;
}

// Frees the shooter, clears the popup and creates this player's networked object. The object
// starts at the origin without rotation and is then moved to the camera; without a room service no
// object is made.
void RoomFlow::Play() {
  if (ShootScriptMultiplayer::Instance) ShootScriptMultiplayer::Instance->isPaused = false;
  ui_.Router().Show(Screen::HUD);
  ui_.HidePopup();
  if (!MultiplayerConnect::Instance) return;
  engine::GameObject* player = MultiplayerConnect::Instance->InstantiateNetworked(
      "PlayerObject", engine::Vector3{0, 0, 0}, engine::Quaternion::Identity());
  if (player && MovePlayerObject::Instance) MovePlayerObject::Instance->MoveObjectToCamera(player);
}

void RoomFlow::GameOver(bool isMultiplayer) {
  // Only a running game goes back to the room. If the room has already been left, the state is
  // Offline and a late game over must not bring InRoom back.
  if (state_ == State::InGame) SetState(State::InRoom);
  ui_.GameState = GameMode::Menu;
  ui_.ShowAdAtEndOfGame(isMultiplayer);
}

void RoomFlow::LeftRoom() {
  // Set before EndGameHere, so a GameOver reached from there finds the state no longer InGame and
  // leaves it Offline.
  SetState(State::Offline);
  // Left in the middle of a game (this player's "Leave", or the master's taking everyone out): the
  // game ends here too, rather than running on under the menu.
  if (ui_.IsGameLoaded()) ui_.EndGameHere();
  ui_.HideButton(ui_.ExitMultiplayerGameButton);
  ui_.GameState = GameMode::Menu;
  ui_.ShowMainMenuPerAR();
  ui_.SetButtonPerAR(ui_.DisableARButton);  // the menu whole again, both AR buttons as AR allows
  // Leaving a room also drops the server connection, in line with the Offline state; the next
  // Connect starts afresh.
  if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->Disconnect();
  // The score is posted only when the device reports some network.
  if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
    LeaderboardHandler::PostScore(GameScore::Value());
}

// Closes the HUD and asks the service to leave. State, exit button and menu are not touched here;
// LeftRoom settles those.
void RoomFlow::Leave() {
  ui_.Router().Leave(Screen::HUD);
  if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->DoLeaveRoom();
}

void RoomFlow::ServerGoingAway(const std::string& message) {
  SetState(State::Offline);
  // Any of the four may be up when the notice comes, so all are left before the error takes their
  // place.
  for (Screen screen : {Screen::Lobby, Screen::JoinRoom, Screen::CreateRoom, Screen::Room})
    ui_.Router().Leave(screen);
  ui_.ShowErrorThenMainMenu(message);
}

// Static, with a handle, since it can outlive the UI manager while it waits. The first part
// freezes the game and puts up the dialog; the loop then waits for one of two endings.
engine::Task<> RoomFlow::ConnectionLost(engine::Handle<UIManager> ui) {
  if (!ui) co_return;
  ui->SetButtonPerAR(ui->RePositionConveyorButton);
  ui->SetButtonPerAR(ui->DisableARButton);
  UIPopup* popup = ui->PopupScreen.get();
  if (popup) popup->Show();
  // Stops game time for everything, so both ways out of the loop must set it back to 1. The
  // polling delay below has to go on running while the scale is 0.
  engine::Time::SetTimeScale(0);
  if (SoundManager::Instance) SoundManager::Instance->StopAllSounds();
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Pause();
  if (popup) {
    MultiplayerConnect* connect = MultiplayerConnect::Instance;
    // Read once, so the dialog keeps its wording even if the cause becomes known later.
    const bool serverGone = connect && connect->ServerWentAway();
    // In the normal layout, whatever the popup showed last (a stage's summary, say).
    popup->ShowMessage(serverGone ? "Server stopped" : "Connection lost...",
                       serverGone
                           ? platform::DisconnectCauseMessage(platform::DisconnectCause::ServerShutdown)
                           : "Wait for the game host or exit to menu",
                       PopupButton{"Quit to menu", [ui] {
                                     if (ui) ui->QuitToMenu(false);
                                   }});
    // Comes after ShowMessage, whose normal layout it adjusts to one button.
    popup->SetWaitingSingleOption();
  }
  for (;;) {
    MultiplayerConnect* connect = MultiplayerConnect::Instance;
    // The service is looked up again on each pass, as it may vanish during the wait. Here the game
    // is over for this player, so only the time scale is restored; sounds, buttons and popup are
    // left as they are.
    if (!ui || !connect || !connect->IsInGame()) {
      engine::Time::SetTimeScale(1);
      co_return;
    }
    // The master is back: the steps taken above are undone, from clock and controller to sound, AR
    // buttons and popup. The first pass comes before any delay, so a master who is already back
    // ends the wait at once.
    if (connect->MasterConnected) {
      engine::Time::SetTimeScale(1);
      if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
      if (SoundManager::Instance) SoundManager::Instance->PlayConveyorBackgroundSound();
      ui->HideButton(ui->RePositionConveyorButton);
      ui->HideButton(ui->DisableARButton);
      ui->HidePopup();
      co_return;
    }
    // Logged on each pass that finds the master still away, so a long outage repeats this line at
    // the polling interval.
    engine::Log::Error("Master is disconnected");
    co_await engine::Delay(kConnectionLostPollMs);
  }
}

}  // namespace game

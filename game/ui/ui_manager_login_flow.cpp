// The UI manager's road into multiplayer: the platform sign-in, the account login (and the
// registration on first use), logout's counterpart, the offline choice, the screens the room
// connection shows (the password prompt, the connection-lost dialog) and a refused room.
//
// The account: the stored name and device key log in; when there are none, or the account no longer
// takes them, the sign-in's identity token makes or finds the account (Register), whose new
// credentials then log in. Every wait has an end. The sign-in's identity is awaited SignInWaitMs; each
// account request AccountAnswerWaitMs. A login that fails or times out shows its dialog and ends the flow: an
// answer that comes later is dropped, and nothing is sent with an identity this sign-in did not deliver.
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/login.h"
#include "game/services/register.h"
#include "game/services/stored_credentials.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/sound_manager.h"
#include "game/ui/ui_create_account.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_login.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "game/ui/ui_room_authentication.h"
#include "platform/rooms/disconnect_cause.h"

namespace game {

namespace {

void StartTrackingWatch() {
  if (ARGamePlaneManager::Instance)
    engine::Start(ARGamePlaneManager::Instance->CheckTrackingDistance(), "CheckTrackingDistance");
}

constexpr int kSignInPollMs = 50;

// This sign-in has answered and brought the signed identity token the account service checks.
bool SignedIn() {
  return LeaderboardHandler::isConnectedToGameServices && !LeaderboardHandler::PlayGamesToken.empty();
}

}  // namespace

// ---- sign-in and login ----

void UIManager::StartLogin() {
  // One login at a time, and none while the room service is being reached.
  if (loggingIn_ || connecting_) return;
  loggingIn_ = true;
  ++accountStep_;
  engine::Start(LoginFlow(engine::Handle<UIManager>(this), ++loginFlow_), "DoLogin");
}

engine::Task<> UIManager::LoginFlow(engine::Handle<UIManager> self, uint64_t flow) {
  self->router_.Leave(Screen::MainMenu);
  if (UIPopup* popup = self->PopupScreen.get()) popup->ShowWaiting("Logging in");
  co_await engine::Delay(kLoginStartDelayMs);
  if (!self || !self->AwaitingAnswer(flow, self->accountStep_)) co_return;
  // Only this sign-in's answer counts: the identity token it brings is the one a registration uses.
  LeaderboardHandler::isConnectedToGameServices = false;
  co_await LeaderboardHandler::Authenticate();
  for (int waited = 0; waited < self->SignInWaitMs; waited += kSignInPollMs) {
    if (SignedIn()) break;
    co_await engine::Delay(kSignInPollMs);
    if (!self || flow != self->loginFlow_) co_return;
  }
  if (!self || flow != self->loginFlow_) co_return;
  if (!SignedIn()) {
    engine::Log::Warning("Multiplayer login: the game-services sign-in did not answer in time");
    self->LoginFailed("Failed to login");
    co_return;
  }
  // The stored account first; on first use (or after a logout) the sign-in makes or finds it.
  const std::string username = StoredCredentials::Username();
  const std::string password = StoredCredentials::Password();
  if (username.empty() || password.empty()) {
    self->RegisterThenLogIn(flow);
  } else {
    self->LogInAccount(flow, username, password, false);
  }
}

void UIManager::LogInAccount(uint64_t flow, const std::string& username, const std::string& password,
                             bool afterRegistration) {
  if (!Login::Instance) return LoginFailed("Failed to login");
  const uint64_t step = ++accountStep_;
  engine::Handle<UIManager> self(this);
  Login::Instance->LoginAccount(
      username, password,
      [self, flow, step, username, password](const std::string&) {
        if (!self || !self->AwaitingAnswer(flow, step)) return;
        self->LoggedIn(username, password);
      },
      [self, flow, step, username, password, afterRegistration](const std::string&) {
        if (!self || !self->AwaitingAnswer(flow, step)) return;
        // Stored credentials the account no longer takes: the sign-in finds the account again.
        if (afterRegistration) return self->LoginFailed("Login Failed");
        self->RegisterThenLogIn(flow);
      });
  WaitForAnswer(flow, step);
}

void UIManager::RegisterThenLogIn(uint64_t flow) {
  if (UIPopup* popup = PopupScreen.get()) popup->ShowWaiting("Creating account");
  if (!Register::Instance) return LoginFailed("Login Failed");
  const uint64_t step = ++accountStep_;
  engine::Handle<UIManager> self(this);
  Register::Instance->RegisterAccount(
      [self, flow, step] {
        if (!self || !self->AwaitingAnswer(flow, step)) return;
        // The registration has stored the account's name and new device key; they log in now.
        if (!Register::Instance) return self->LoginFailed("Login Failed");
        const platform::RegisterUserRequest& made = Register::Instance->registerUserRequest;
        self->LogInAccount(flow, made.username, made.password, true);
      },
      [self, flow, step](const std::string&) {
        if (!self || !self->AwaitingAnswer(flow, step)) return;
        self->router_.Leave(Screen::CreateAccount);
        self->LoginFailed("Login Failed");
      });
  WaitForAnswer(flow, step);
}

void UIManager::WaitForAnswer(uint64_t flow, uint64_t step) {
  engine::Handle<UIManager> self(this);
  engine::Start(
      [](engine::Handle<UIManager> self, uint64_t flow, uint64_t step) -> engine::Task<> {
        co_await engine::Delay(self ? self->AccountAnswerWaitMs : 0);
        if (!self || !self->AwaitingAnswer(flow, step)) co_return;
        engine::Log::Warning("Multiplayer login: the account service did not answer in time");
        self->LoginFailed("Failed to login");
      }(self, flow, step),
      "AccountAnswerWait");
}

// The account screen's button: an account for the platform sign-in held now, then its login.
void UIManager::CreateAccountFromScreen() {
  if (loggingIn_ || connecting_) return;
  loggingIn_ = true;
  const uint64_t flow = ++loginFlow_;
  ++accountStep_;
  RegisterThenLogIn(flow);
}

void UIManager::LoggedIn(const std::string& username, const std::string& password) {
  loggingIn_ = false;
  ++accountStep_;
  StoredCredentials::Save(username, password);
  router_.Leave(Screen::CreateAccount);
  HidePopup();
  StartTrackingWatch();
  if (ShowMultiplayer) ShowMultiplayer();
  SetButtonPerAR(DisableARButton);
  SetButtonPerAR(RePositionConveyorButton);
}

void UIManager::LoginFailed(const std::string& title) {
  loggingIn_ = false;
  ++loginFlow_;  // what the ended flow still awaits is dropped when it comes
  router_.Leave(Screen::Login);
  UIPopup* popup = PopupScreen.get();
  if (!popup) return ShowMainMenuPerAR();
  engine::Handle<UIManager> self(this);
  const bool afterFailedToLogin = title == "Failed to login";
  popup->ShowMessage(title, "You can login again or play locally",
                     PopupButton{"Retry",
                                 [self] {
                                   if (!self) return;
                                   self->HidePopup();
                                   if (self->DoLogin) self->DoLogin();
                                 }},
                     PopupButton{"Play Offline", [self, afterFailedToLogin] {
                                   if (self) self->PlayOffline(afterFailedToLogin);
                                 }});
}

void UIManager::PlayOffline(bool afterFailedToLogin) {
  HidePopup();
  ShowMainMenuPerAR();
  if (afterFailedToLogin) SetButtonPerAR(DisableARButton);
  StartTrackingWatch();
  if (UIMenu* menu = MainMenuScreen.get())
    menu->SetButtonInteractable(kMultiplayerButton, false).SetButtonInteractable(kLeaderboardButton, false);
}

// ---- what the room connection shows ----

void UIManager::InstallScreenHooks() {
  MultiplayerConnect* connect = MultiplayerConnect::Instance;
  if (!connect) return;
  engine::Handle<UIManager> self(this);
  MultiplayerScreens& screens = connect->screens;
  screens.HideLobbyScreen = [self] {
    if (self) self->router_.Leave(Screen::Lobby);
  };
  screens.HideJoinRoomScreen = [self] {
    if (self) self->router_.Leave(Screen::JoinRoom);
  };
  screens.HasAlreadyTriedToJoinRoom = [self] { return self && self->HasAlreadyTriedToJoinRoom; };
  screens.ClearHasAlreadyTriedToJoinRoom = [self] {
    if (self) self->HasAlreadyTriedToJoinRoom = false;
  };
  screens.DoGetPass = [self](const std::string& roomName) {
    if (self && self->DoGetPass) self->DoGetPass(roomName);
  };
  screens.ShowConnectionLost = [self] { return ConnectionLost(self); };
  screens.ShowServerGoingAway = [self](const std::string& message) {
    if (!self) return;
    for (Screen screen : {Screen::Lobby, Screen::JoinRoom, Screen::CreateRoom, Screen::Room})
      self->router_.Leave(screen);
    self->ShowErrorThenMainMenu(message);
  };
  screens.ShowInitialPopup = [self](int stageType) {
    if (self) self->ShowInitialPopup(stageType);
  };
  screens.ShowPreStagePopup = [self](int stageType) {
    if (self) self->ShowPreStagePopup(stageType);
  };
}

// The master's heartbeat stopped: the game pauses until it is back. The wait ends as well when this
// player's game is over (quit to the room, left, game over), and then nothing of it is resumed.
engine::Task<> UIManager::ConnectionLost(engine::Handle<UIManager> self) {
  if (!self) co_return;
  self->SetButtonPerAR(self->RePositionConveyorButton);
  self->SetButtonPerAR(self->DisableARButton);
  UIPopup* popup = self->PopupScreen.get();
  if (popup) popup->Show();
  engine::Time::SetTimeScale(0);
  if (SoundManager::Instance) SoundManager::Instance->StopAllSounds();
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Pause();
  if (popup) {
    popup->SetWaitingSingleOption();
    MultiplayerConnect* connect = MultiplayerConnect::Instance;
    if (connect && connect->ServerWentAway())
      popup->SetMessage("Server stopped",
                        platform::DisconnectCauseMessage(platform::DisconnectCause::ServerShutdown));
    else
      popup->SetMessage("Connection lost...", "Wait for the game host or exit to menu");
    popup->SetPrimary("Quit to menu", [self] {
      if (self) self->QuitToMenu(false);
    });
    popup->Show();
  }
  for (;;) {
    MultiplayerConnect* connect = MultiplayerConnect::Instance;
    if (!self || !connect || !connect->IsInGame()) {
      engine::Time::SetTimeScale(1);
      co_return;
    }
    if (connect->MasterConnected) {
      engine::Time::SetTimeScale(1);
      if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
      if (SoundManager::Instance) SoundManager::Instance->PlayConveyorBackgroundSound();
      self->HideButton(self->RePositionConveyorButton);
      self->HideButton(self->DisableARButton);
      self->HidePopup();
      co_return;
    }
    engine::Log::Error("Master is disconnected");
    co_await engine::Delay(kConnectionLostPollMs);
  }
}

void UIManager::CreateRoomRefused(const std::string& message) {
  if (!PopupScreen) return router_.Show(Screen::Lobby);
  engine::Handle<UIManager> self(this);
  ShowError(message, [self] {
    if (!self) return;
    self->HidePopup();
    self->router_.Show(Screen::Lobby);
  });
}

}  // namespace game

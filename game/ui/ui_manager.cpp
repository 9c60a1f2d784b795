// The UI manager's start-up and wiring, the main menu's own actions, the back buttons and the HUD
// relays.
#include "game/ui/ui_manager.h"

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/multiplayer/room_name_generator.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/stored_credentials.h"
#include "game/session/game_score.h"
#include "game/session/sound_manager.h"
#include "game/session/ui_hud.h"
#include "game/ui/screen_button.h"
#include "game/ui/ui_create_account.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_login.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "game/ui/ui_room_authentication.h"
#include "game/ui/ui_select_region.h"

namespace game {

namespace {

// Without a plane manager AR counts as off, so scenes that lack one don't offer the AR buttons.
bool AREnabled() {
  return ARGamePlaneManager::Instance && ARGamePlaneManager::Instance->AREnabled;
}

}  // namespace

void UIManager::Awake() {
  // The router lives and dies with this manager, so it may call back into it.
  router_.SetViews([this](Screen screen) { return ScreenView(screen); });
  // The first manager becomes the Instance and survives scene changes; a later one destroys its
  // own object, and Start does nothing for it.
  if (!Instance) {
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
  } else if (Instance != this) {
    engine::Destroy(&gameObject());
  }
  RoomNameGenerator::GetWordLists();
  engine::Log::Error(RoomNameGenerator::GenerateRoomName());
}

void UIManager::OnDestroy() {
  // A second copy is destroyed while the first lives on, so only the registered manager may clear
  // the pointer.
  if (Instance == this) Instance = nullptr;
}

void UIManager::Start() {
  if (Instance != this) return;  // a second copy, on its way out
  HasAlreadyTriedToJoinRoom = false;
  StoredCredentials::InitializeAtFirstStart();
  // The order matters: the two setup steps fill the Action members that HookUpActions then hands
  // to the buttons. HookUpActions may also find SoundButton in the menu, so the sound state is
  // applied after it, or the button would miss its picture.
  SetupActions();
  SetupBackButtonsActions();
  HookUpActions();
  InstallRoomCallbacks();
  InstallScreenHooks();
  // The sound switch as the player left it in the last run.
  ApplySoundState(engine::PlayerPrefs::GetInt(kSoundOnKey, 1) != 0);

  engine::Handle<UIManager> self(this);
  if (engine::Button* reposition = RePositionConveyorButton.get())
    reposition->onClick.AddListener([self] {
      if (!self) return;
      // The placement brings the screens back once the belt stands again.
      self->gameObject().SetActive(false);
      if (ARGamePlaneManager::Instance) ARGamePlaneManager::Instance->ResetPlacement();
    });
  if (engine::Button* disable = DisableARButton.get())
    disable->onClick.AddListener([self] {
      if (ARGamePlaneManager::Instance) ARGamePlaneManager::Instance->DisableAR();
      if (!self) return;
      self->HideButton(self->RePositionConveyorButton);
      self->HideButton(self->DisableARButton);
    });
  // Both AR buttons are offered from the start while AR is on.
  SetButtonPerAR(RePositionConveyorButton);
  SetButtonPerAR(DisableARButton);
  // A scene without a menu (a test's game world, say) keeps the screens it was built with.
  if (MainMenuScreen) router_.Show(Screen::MainMenu);
}

// The router asks here at every change, so a screen that was destroyed or assigned since the last
// one is seen as it now is. An empty handle gives nullptr, which the router passes over.
UIBaseScreen* UIManager::ScreenView(Screen screen) const {
  switch (screen) {
    case Screen::None:
      return BackgroundPanel.get();
    case Screen::MainMenu:
      return MainMenuScreen.get();
    case Screen::Login:
      return LoginScreen.get();
    case Screen::CreateAccount:
      return CreateAccountScreen.get();
    case Screen::SelectRegion:
      return SelectRegionScreen.get();
    case Screen::Lobby:
      return LobbyScreen.get();
    case Screen::JoinRoom:
      return JoinRoomScreen.get();
    case Screen::CreateRoom:
      return CreateRoomScreen.get();
    case Screen::Room:
      return InRoomScreen.get();
    case Screen::HUD:
      return HUDScreen.get();
    case Screen::EndGame:
      return EndGameScreen.get();
  }
  return nullptr;
}

void UIManager::HidePopup() {
  if (UIPopup* popup = PopupScreen.get()) popup->Hide();
}

// Without a popup nothing is shown and onOK never runs, so a caller whose flow depends on the
// answer has to look for the popup first, as ShowErrorThenMainMenu does.
void UIManager::ShowError(const std::string& message, Action onOK) {
  if (UIPopup* popup = PopupScreen.get())
    popup->ShowMessage("Error", message, PopupButton{"OK", std::move(onOK)});
}

// Only fills the Action members; HookUpActions and InstallScreenHooks put them to use. The
// closures hold a handle rather than `this` and test it on each call, because buttons and the room
// service may still hold them when the manager is gone.
void UIManager::SetupActions() {
  engine::Handle<UIManager> self(this);
  // Wraps a member function taking no arguments as an Action that does nothing once the manager is
  // gone.
  auto bind = [self](void (UIManager::*step)()) -> Action {
    return [self, step] {
      if (self) (self.get()->*step)();
    };
  };
  PlaySingleplayer = bind(&UIManager::StartSingleplayerGame);
  ShowMultiplayer = [self] {
    if (self) self->room_.Connect();
  };
  Quit = [] { engine::Application::Quit(); };
  ChangeSoundFXStatus = bind(&UIManager::SwitchSoundFX);
  ShowJoinRoom = [self] {
    if (!self) return;
    // The list is a snapshot, so it is rebuilt before the screen comes up; otherwise the player
    // would see the rooms of the last visit.
    if (UIJoinRoom* list = self->JoinRoomScreen.get()) list->InstantiateRoomList("");
    self->router_.Show(Screen::JoinRoom);
  };
  ShowCreateRoom = [self] {
    if (self) self->room_.AskToCreateRoom();
  };
  DoLogout = [self] {
    if (!self) return;
    // Credentials and sign-in are dropped at once, not on OK: the dialog only reports it. The
    // connection to the room service is left alone here, which is why RoomFlow::Connect can find
    // itself already connected after a logout.
    StoredCredentials::Clear();
    LeaderboardHandler::SignOut();
    self->router_.Leave(Screen::Lobby);
    self->dialogs_.Present([self] {
      UIPopup* popup = self ? self->PopupScreen.get() : nullptr;
      if (!popup) return;
      popup->ShowMessage("Logout", "Logged out successfully!", PopupButton{"OK", [self] {
                                                                             if (!self) return;
                                                                             self->dialogs_.Answered();
                                                                             self->ShowMainMenuPerAR();
                                                                             self->HidePopup();
                                                                           }});
    });
  };
  DoJoinRoom = [self](const std::string& roomName, const std::string& password) {
    if (self) self->room_.JoinRoom(roomName, password);
  };
  DoGetPass = [self](const std::string& roomName) {
    if (self) self->room_.AskForPassword(roomName);
  };
  DoCreateRoom = [self](const std::string& roomName, const std::string& password) {
    if (self) self->room_.CreateRoom(roomName, password);
  };
  DoLogin = [self] {
    if (self) self->login_.Start();
  };
  ShowCreateAccount = [self] {
    if (self) self->router_.Show(Screen::CreateAccount);
  };
  DoCreateAccount = [self] {
    if (self) self->login_.CreateAccount();
  };
  Retry = [self] {
    if (!self) return;
    self->router_.Leave(Screen::EndGame);
    // Only a single-player game restarts; in other modes the click just closes the end screen. The
    // start goes through the PlaySingleplayer member, so a replaced action is honoured.
    if (self->GameState == GameMode::Singleplayer && self->PlaySingleplayer) self->PlaySingleplayer();
  };
  QuitToRoom = [self] {
    // Acts in single player only. Since GameState becomes Menu below, a second click on the button
    // has no further effect.
    if (!self || self->GameState != GameMode::Singleplayer) return;
    self->ShowMainMenuPerAR();
    self->GameState = GameMode::Menu;
  };
  RemovePropsFromARScene = bind(&UIManager::ClearBelt);
  DoSelectRegion = [self](int index) {
    if (!self) return;
    self->SelectedRegion = index;
    if (UIPopup* popup = self->PopupScreen.get()) popup->ShowWaiting("Connecting...");
    // `index` is a position in Regions, not a region code. One outside the list is logged and
    // never reaches the room service.
    if (index < 0 || index >= static_cast<int>(self->Regions.size())) {
      engine::Log::Error("No region at index " + std::to_string(index));
      return;
    }
    // The region's name is turned into its code first, and the same code goes to SetRegion and to
    // ConnectToServer. Success leads to the lobby through OpenLobbyFromSelectRegion; a refusal
    // takes the region screen down, shows the message and returns to the menu after OK.
    const int code = GetRegionCode(self->Regions[static_cast<size_t>(index)]);
    MultiplayerConnect* connect = MultiplayerConnect::Instance;
    if (!connect) return;
    connect->SetRegion(code);
    connect->ConnectToServer(
        StoredCredentials::Username(), code,
        [self] {
          if (self) self->OpenLobbyFromSelectRegion();
        },
        [self](const std::string& message) {
          if (!self) return;
          self->router_.Leave(Screen::SelectRegion);
          self->ShowErrorThenMainMenu(message);
        });
  };
  // Records the mode and sends the call, but changes no screen. The HUD comes when one of the
  // start callbacks set in InstallRoomCallbacks reaches RoomFlow::GameStarts.
  PlayMultiplayer = [self] {
    if (!self) return;
    self->GameState = GameMode::Multiplayer;
    if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->Send<calls::LoadLevel>(true);
  };
  // Only asks the service to leave; the UI's side of it hangs on the OnLeftRoomRPC callback, which
  // runs RoomFlow::LeftRoom.
  DoLeaveRoom = [] {
    if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->DoLeaveRoom();
  };
  PauseGame = [self] {
    if (self) self->dialogs_.OpenPause();
  };
}

// The two screens opened from the lobby go back to it, the others to the main menu. Going back is
// a change of screen only: it neither cancels a login under way nor closes the connection to the
// room service.
void UIManager::SetupBackButtonsActions() {
  engine::Handle<UIManager> self(this);
  auto toMainMenu = [self] {
    if (self) self->ShowMainMenuPerAR();
  };
  auto toLobby = [self] {
    if (self) self->router_.Show(Screen::Lobby);
  };
  BackLogin = toMainMenu;
  BackJoinRoom = toLobby;
  BackCreateRoom = toLobby;
  BackCreateAccount = toMainMenu;
  BackLobby = toMainMenu;
  BackSelectRegion = toMainMenu;
}

void UIManager::HookUpActions() {
  engine::Handle<UIManager> self(this);
  if (UIMenu* menu = MainMenuScreen.get()) {
    // The multiplayer button runs DoLogin rather than ShowMultiplayer, so the player passes the
    // login before the room service is tried.
    menu->AddActionToButton(kSingleplayerButton, PlaySingleplayer)
        .AddActionToButton(kMultiplayerButton, DoLogin)
        .AddActionToButton(kLeaderboardButton,
                           [self] {
                             if (self) self->ShowLeaderboard();
                           })
        .AddActionToButton(kQuitButton, Quit)
        .AddActionToButton(kNameButton,
                           [self] {
                             if (self) self->login_.AskForName("", false);
                           })
        .AddActionToButton(kSoundFXButton, ChangeSoundFXStatus);
    // A button assigned beforehand wins; otherwise the menu's own sound button is taken, so that
    // ApplySoundState has a picture to switch.
    if (!SoundButton) SoundButton = engine::Handle<engine::Button>(menu->FindButton(kSoundFXButton));
    login_.ShowNameOnTheMenu();
  }
  if (UIMenu* lobby = LobbyScreen.get()) {
    lobby->AddActionToButton(kJoinRoomButton, ShowJoinRoom)
        .AddActionToButton(kCreateRoomButton, ShowCreateRoom)
        .AddActionToButton(kLogoutButton, DoLogout)
        .AddActionToButton(kBackButton, BackLobby);
  }
  if (UILogin* login = LoginScreen.get())
    login->AddActionToLoginButton(DoLogin)
        .AddActionToCreateAccountButton(ShowCreateAccount)
        .AddActionToBackButton(BackLogin);
  if (UICreateAccount* account = CreateAccountScreen.get())
    account->AddActionToCreateAccountButton(DoCreateAccount).AddActionToBackButton(BackCreateAccount);
  if (UISelectRegion* region = SelectRegionScreen.get())
    region->SetSelectButtonAction(DoSelectRegion).AddActionToBackButton(BackSelectRegion);
  if (UIRoom* room = InRoomScreen.get())
    room->SetPlayButtonAction(PlayMultiplayer).SetLeaveButtonAction(DoLeaveRoom);
  if (UIJoinRoom* list = JoinRoomScreen.get()) list->AddActionToBackButton(BackJoinRoom);
  if (UIHUD* hud = HUDScreen.get()) hud->SetPauseButtonAction(PauseGame);
  // The way out of a room game (the pause is not offered in rooms): the room is left, and the
  // master's leave takes every player out.
  if (engine::Button* leave = ExitMultiplayerGameButton.get())
    leave->onClick.AddListener([self] {
      if (self) self->LeaveRoom();
    });
}

// Connects the room service's events to RoomFlow and the HUD. It needs MultiplayerConnect to exist
// by the time Start runs: without it no callback is set, and nothing here tries again.
void UIManager::InstallRoomCallbacks() {
  MultiplayerConnect* connect = MultiplayerConnect::Instance;
  if (!connect) return;
  engine::Handle<UIManager> self(this);
  connect->StartMultiplayerAsMaster = [self] {
    if (!self) return;
    // The role is asked for at the moment of the call, so a client that isn't the master doesn't
    // announce itself as one.
    if (MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient())
      MultiplayerConnect::Instance->SendMasterConnected();
    self->room_.GameStarts();
  };
  connect->StartMultiplayerAsNonMaster = [self] {
    if (!self) return;
    // A client that isn't the master depends on the master's presence, so it begins checking the
    // connection and gets the exit button before the game starts.
    if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->CheckForConnection();
    if (auto* b = self->ExitMultiplayerGameButton.get()) b->gameObject().SetActive(true);
    self->room_.GameStarts();
  };
  connect->OnChangeUI = [self] {
    if (self) self->room_.Play();
  };
  connect->UpdateNumberOfPlayers = [self](int value) {
    if (self) self->room_.UpdateNumberOfPlayers(value);
  };
  connect->GameOverAction = [self](bool isMultiplayer) {
    if (self) self->room_.GameOver(isMultiplayer);
  };
  // Whatever its name suggests, this leads to the room screen, with the owner's name and whether
  // this player may start the game.
  connect->OnRetryButtonPressed = [self](const std::string& owner, bool isOwner) {
    if (self) self->room_.Entered(owner, isOwner);
  };
  connect->UpdateScoreUI = [self] {
    if (!self) return;
    // The callback carries no score; the HUD takes whatever GameScore holds at the time of the
    // call.
    if (UIHUD* hud = self->HUDScreen.get()) hud->SetScoreText(GameScore::Value());
  };
  connect->OnLeftRoomRPC = [self] {
    if (self) self->room_.LeftRoom();
  };
}

// Lets MultiplayerConnect move screens and open dialogs through plain functions. As with the
// callbacks above, nothing is installed when there is no service at this point.
void UIManager::InstallScreenHooks() {
  MultiplayerConnect* connect = MultiplayerConnect::Instance;
  if (!connect) return;
  engine::Handle<UIManager> self(this);
  MultiplayerScreens& screens = connect->screens;
  screens.HideLobbyScreen = [self] {
    // Leave, not Show(Screen::None): if the player is already on another screen, that screen stays
    // up.
    if (self) self->router_.Leave(Screen::Lobby);
  };
  screens.HideJoinRoomScreen = [self] {
    if (self) self->router_.Leave(Screen::JoinRoom);
  };
  // Answers false once the manager is gone.
  screens.HasAlreadyTriedToJoinRoom = [self] { return self && self->HasAlreadyTriedToJoinRoom; };
  screens.ClearHasAlreadyTriedToJoinRoom = [self] {
    if (self) self->HasAlreadyTriedToJoinRoom = false;
  };
  screens.DoGetPass = [self](const std::string& roomName) {
    // Goes through the member at the time of the call, so an action assigned to DoGetPass later is
    // the one used.
    if (self && self->DoGetPass) self->DoGetPass(roomName);
  };
  // The task may outlast this manager while it waits, so it is a static function that gets the
  // handle rather than a member called on room_.
  screens.ShowConnectionLost = [self] { return RoomFlow::ConnectionLost(self); };
  screens.ShowServerGoingAway = [self](const std::string& message) {
    if (self) self->room_.ServerGoingAway(message);
  };
  screens.ShowRoomOwner = [self](const std::string& owner) {
    if (self) self->room_.OwnerChanged(owner);
  };
  screens.ShowInitialPopup = [self](int stageType) {
    if (self) self->ShowInitialPopup(stageType);
  };
  screens.ShowPreStagePopup = [self](int stageType) {
    if (self) self->ShowPreStagePopup(stageType);
  };
}

void UIManager::SwitchSoundFX() {
  const bool soundOn = !(IsSoundOn && IsSoundOn->Value);
  ApplySoundState(soundOn);
  // Only the player's switch is stored; Start applies the stored value through ApplySoundState
  // without writing it again.
  engine::PlayerPrefs::SetInt(kSoundOnKey, soundOn ? 1 : 0);
}

// Keeps the shared flag, the button's picture and the sound manager in step, so a change of the
// sound state should come through here. Each of the three may be absent without holding up the
// others.
void UIManager::ApplySoundState(bool soundOn) {
  if (IsSoundOn) IsSoundOn->Value = soundOn;
  if (engine::Button* button = SoundButton.get())
    if (auto* image = button->GetComponent<engine::Image>())
      image->sprite = soundOn ? SoundOnSprite : SoundOffSprite;
  // ChangeSoundStatus takes the opposite sense: it gets false when the sound is to be on.
  if (SoundManager::Instance) SoundManager::Instance->ChangeSoundStatus(!soundOn);
}

void UIManager::ShowLeaderboard() {
  // Posting 0 changes no one's best and brings up the board once the post is in.
  LeaderboardHandler::PostScoreToLeaderboard(0);
}

void UIManager::SetButtonPerAR(const engine::Handle<engine::Button>& button) {
  if (engine::Button* b = button.get()) b->gameObject().SetActive(AREnabled());
}

void UIManager::HideButton(const engine::Handle<engine::Button>& button) {
  if (engine::Button* b = button.get()) b->gameObject().SetActive(false);
}

void UIManager::ShowMainMenuPerAR() {
  router_.Show(Screen::MainMenu);
  // AR may have been turned off since the menu was last up, so whether repositioning is offered is
  // decided anew.
  SetButtonPerAR(RePositionConveyorButton);
}

void UIManager::ShowErrorThenMainMenu(const std::string& message, Action afterOK) {
  engine::Handle<UIManager> self(this);
  // The popup is looked up when the dialog's turn comes, not when the error is reported, and the
  // closure carries its own copies of the message and the action. Without a popup the main menu
  // comes straight away and afterOK is not run.
  dialogs_.Present([self, message, afterOK] {
    UIPopup* popup = self ? self->PopupScreen.get() : nullptr;
    if (!popup) {
      if (self) self->ShowMainMenuPerAR();
      return;
    }
    self->ShowError(message, [self, afterOK] {
      if (!self) return;
      self->dialogs_.Answered();
      // The popup goes before the menu comes up, and afterOK runs last, so a screen or dialog it
      // opens isn't replaced by the main menu.
      self->HidePopup();
      self->ShowMainMenuPerAR();
      if (afterOK) afterOK();
    });
  });
}

UIManager& UIManager::OpenLobbyFromSelectRegion() {
  UISelectRegion* region = SelectRegionScreen.get();
  // The connection may succeed after the player has gone back to the menu. The region screen is
  // hidden by then, and the late success must not pull the player into the lobby.
  if (!region || !region->IsVisible()) return *this;
  HidePopup();
  engine::Log::Error("Show LobbyScreen on OpenLobbyFromSelectRegion");
  router_.Show(Screen::Lobby);
  return *this;
}

UIManager& UIManager::OpenSelectRegionFromLogin() {
  HidePopup();
  router_.Show(Screen::SelectRegion);
  return *this;
}

// Names must match the table exactly, lower case included: "jp" gives 3, while "JP" matches
// nothing and gives 0, the same code as "eu". A caller therefore can't tell an unknown name from
// "eu" by the result.
int UIManager::GetRegionCode(const std::string& regionName) {
  struct Region {
    const char* name;
    int code;
  };
  static constexpr Region kRegions[] = {{"asia", 2}, {"au", 5},  {"cae", 8}, {"eu", 0}, {"in", 10},
                                        {"jp", 3},   {"ru", 11}, {"sa", 7},  {"us", 1}};
  for (const Region& r : kRegions)
    if (regionName == r.name) return r.code;
  return 0;
}

// In single player this client always controls the session; in a room only the master does. With
// neither a set IsSinglePlayer flag nor a room service the answer is false.
bool UIManager::IsSessionController() const {
  if (IsSinglePlayer && IsSinglePlayer->Value) return true;
  return MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient();
}

void UIManager::UpdateTimeOnHUD(float time) {
  if (UIHUD* hud = HUDScreen.get()) hud->SetTimeText(time);
}

void UIManager::SetLeaveText(int goodPropsLeft, const std::string& objective) {
  if (UIHUD* hud = HUDScreen.get()) hud->SetLeaveText(goodPropsLeft, objective);
}

void UIManager::UpdateLeaveText(int goodPropsLeft, const std::string& goodProp) {
  if (UIHUD* hud = HUDScreen.get()) hud->SetLeaveText(goodPropsLeft, goodProp);
}

// The codes are those of DecodeStageTypeFromStringToInt, and the first name is the stage's own
// material: 2 (Metal) sets "Metal", then "Glass". Code 4 (Fruits) leaves the thumbnails of the
// stage before.
void UIManager::UpdateThumbnails(int stageIndex) {
  UIHUD* hud = HUDScreen.get();
  if (!hud) return;
  switch (stageIndex) {
    case 1:
      hud->SetThumbnails("Glass", "Metal");
      break;
    case 2:
      hud->SetThumbnails("Metal", "Glass");
      break;
    case 3:
      hud->SetThumbnails("Plastic", "Metal");
      break;
    default:
      break;  // no thumbnails for other codes
  }
}

void UIManager::PlayReloading() {
  if (UIHUD* hud = HUDScreen.get()) hud->PlayReloading();
}

// The match is exact, and 0 stands for any other name, so valid stage codes start at 1.
int UIManager::DecodeStageTypeFromStringToInt(const std::string& name) {
  if (name == "Glass") return 1;
  if (name == "Metal") return 2;
  if (name == "Plastic") return 3;
  if (name == "Fruits") return 4;
  return 0;
}

// The reverse of the function above: "Plastic" becomes 3 there, and 3 becomes "Plastic" here. A
// new stage type needs its entry in both, or a code made by one is lost on the way back.
std::string UIManager::DecodeStageTypeFromIntToString(int code) {
  switch (code) {
    case 1:
      return "Glass";
    case 2:
      return "Metal";
    case 3:
      return "Plastic";
    case 4:
      return "Fruits";
    default:
      return {};
  }
}

}  // namespace game

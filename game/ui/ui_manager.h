// The screen-flow controller. It holds every screen, builds the actions their buttons run and
// installs them when it starts, and turns room events into screen changes. Which full screen is up
// is its ScreenRouter's to say; the multiplayer login (MultiplayerLogin), the road into a room
// game (RoomFlow) and the game's dialogs (GameDialogs) are small state machines of its own. It
// runs the main menu, the start of a game, each stage's objective, the stage summary, the end of
// the game with the rate prompt, and the way back to the menu. It also relays the session's timer,
// objective and thumbnail updates to the HUD. One per run; it survives scene loads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "game/session/variable_assets.h"
#include "game/ui/game_dialogs.h"
#include "game/ui/multiplayer_login.h"
#include "game/ui/room_flow.h"
#include "game/ui/screen_router.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
}

namespace game {

class UICreateAccount;
class UIEndGame;
class UIHUD;
class UIJoinRoom;
class UILogin;
class UIMenu;
class UIPopup;
class UIRoom;
class UIRoomAuthentication;
class UISelectRegion;

enum class GameMode { Singleplayer = 0, Multiplayer = 1, Menu = 2 };

class UIManager : public UIBaseScreen {
  friend class GameDialogs;
  friend class MultiplayerLogin;
  friend class RoomFlow;

 public:
  using RoomAction = std::function<void(const std::string& roomName, const std::string& password)>;

  static inline UIManager* Instance = nullptr;

  // The main menu's and the lobby's buttons, by the names of their scene objects.
  static constexpr const char* kSingleplayerButton = "SingleplayerButton";
  static constexpr const char* kMultiplayerButton = "MultiplayerButton";
  static constexpr const char* kLeaderboardButton = "Leaderboard";
  static constexpr const char* kQuitButton = "QuitButton";
  static constexpr const char* kNameButton = "NameButton";
  static constexpr const char* kSoundFXButton = "SoundFXButton";
  static constexpr const char* kJoinRoomButton = "JoinRoomButton";
  static constexpr const char* kCreateRoomButton = "CreateRoomButton";
  static constexpr const char* kLogoutButton = "LogoutButton";
  static constexpr const char* kBackButton = "BackButton";
  // The sound switch's state, kept across runs (1 on, 0 off).
  static constexpr const char* kSoundOnKey = "soundOn";
  // The multiplayer login's waits: for the sign-in's answer (the identity), and for each answer of
  // the account service.
  static constexpr int kSignInWaitMs = 20000;  // a platform sign-in may take its time
  static constexpr int kAccountAnswerWaitMs = 10000;

  // Screens, wired by the UI scene; any may be absent.
  engine::Handle<UIMenu> MainMenuScreen;
  engine::Handle<UIMenu> LobbyScreen;
  engine::Handle<UIJoinRoom> JoinRoomScreen;
  engine::Handle<UIRoomAuthentication> CreateRoomScreen;
  engine::Handle<UILogin> LoginScreen;
  engine::Handle<UICreateAccount> CreateAccountScreen;
  engine::Handle<UIPopup> PopupScreen;
  engine::Handle<UIEndGame> EndGameScreen;
  engine::Handle<UISelectRegion> SelectRegionScreen;
  engine::Handle<UIRoom> InRoomScreen;
  engine::Handle<UIHUD> HUDScreen;
  int SelectedRegion = 0;
  std::shared_ptr<InitializeGameVariablesSO> GameVariables;
  std::shared_ptr<StringSO> Account;
  GameMode GameState = GameMode::Menu;
  // Whether the first multiplayer sign-in asks the player's name (a bot's room player does not).
  bool AskForDisplayName = true;
  engine::Handle<UIBaseScreen> BackgroundPanel;
  std::shared_ptr<BoolSO> IsSinglePlayer;
  std::shared_ptr<BoolSO> IsSoundOn;
  bool HasAlreadyTriedToJoinRoom = false;
  std::vector<std::string> Regions;  // indexed by the region screen's dropdown value
  engine::Handle<engine::Button> SoundButton;
  std::string SoundOnSprite = "sound_on";
  std::string SoundOffSprite = "sound_off";
  engine::Handle<engine::Button> RePositionConveyorButton;  // offered only while AR is on
  engine::Handle<engine::Button> DisableARButton;           // offered only while AR is on
  engine::Handle<engine::Button> ExitMultiplayerGameButton;
  // How long the login waits for the sign-in's identity (the "login.signInWaitMs" setting) and for
  // each account answer (real time).
  int SignInWaitMs = kSignInWaitMs;
  int AccountAnswerWaitMs = kAccountAnswerWaitMs;

  // The actions the screens' buttons run, built once when the manager starts.
  Action BackJoinRoom, BackCreateRoom, BackLogin, BackCreateAccount, BackLobby, BackSelectRegion;
  Action PlaySingleplayer;
  Action ShowMultiplayer;
  Action Quit, ChangeSoundFXStatus;
  Action ShowJoinRoom, ShowCreateRoom;
  Action DoLogout;
  RoomAction DoJoinRoom;
  std::function<void(const std::string& roomName)> DoGetPass;
  RoomAction DoCreateRoom;
  Action DoLogin, ShowCreateAccount, DoCreateAccount;
  Action Retry, QuitToRoom, RemovePropsFromARScene;
  std::function<void(int regionIndex)> DoSelectRegion;
  Action PlayMultiplayer, DoLeaveRoom;
  Action PauseGame;

  // Which full screen is up; every screen change goes through it.
  ScreenRouter& Router() { return router_; }
  const ScreenRouter& Router() const { return router_; }
  // The screen's object, or nullptr when it is absent; Screen::None gives the backdrop panel.
  UIBaseScreen* ScreenView(Screen screen) const;
  void HidePopup();
  // The error message with its one "OK".
  void ShowError(const std::string& message, Action onOK);

  // The AR buttons: offered while AR is on, or taken away.
  void SetButtonPerAR(const engine::Handle<engine::Button>& button);
  void HideButton(const engine::Handle<engine::Button>& button);
  // The main menu, with the belt's reposition button while AR is on.
  void ShowMainMenuPerAR();

  // The game's own scene is loaded: a game is in play on this client.
  bool IsGameLoaded() const;

  // This client runs the session: a single-player game, or the master client of a room.
  bool IsSessionController() const;

  UIManager& OpenLobbyFromSelectRegion();
  UIManager& OpenSelectRegionFromLogin();
  UIManager& ShowRoom(const std::string& owner, bool isOwner);
  void UpdateNumberOfPlayers(int value);
  // The room service's region code for a region name; anything unknown is eu.
  static int GetRegionCode(const std::string& regionName);

  // The game screens.
  void LoadGame();
  void ShowInitialPopup(int index);
  void ShowPreStagePopup(int index);
  virtual void ShowSummaryScreen(float timeBonus, int badPropsCollected);
  void CloseSummaryScreen();
  virtual void ShowAdAtEndOfGame(bool isMultiplayer);
  void ShowEndGameScreen(bool isMultiplayer);
  void ShowRateAppPopup(const std::string& URL);
  // The phone wandered too far from the belt: the game pauses and the popup offers "Disable AR".
  virtual void ShowTrackingLost();
  void LeaveRoom();

  // HUD relays.
  virtual void UpdateTimeOnHUD(float time);
  virtual void SetLeaveText(int goodPropsLeft, const std::string& objective);
  virtual void UpdateLeaveText(int goodPropsLeft, const std::string& goodProp);
  virtual void UpdateThumbnails(int stageIndex);
  void PlayReloading();

  // Stage-type codes between clients: "Glass" 1, "Metal" 2, "Plastic" 3, "Fruits" 4, else 0 / "".
  static int DecodeStageTypeFromStringToInt(const std::string& name);
  static std::string DecodeStageTypeFromIntToString(int code);

  // A game dialog is waiting for the player's answer (an objective, a summary, the pause or the
  // rate prompt), or the tracking-lost dialog is up over it.
  bool isDialogWaiting() const { return dialogs_.IsWaiting(); }
  bool isTrackingLostShown() const { return dialogs_.IsTrackingLostShown(); }
  // The pause dialog is up (and no tracking-lost dialog over it).
  bool isPauseShown() const { return dialogs_.IsPauseShown(); }
  // Answers the pause dialog with "Return", as the player's tap would; false when it is not up.
  bool ReturnFromPause() { return dialogs_.ReturnFromPause(); }
  GameDialogs& Dialogs() { return dialogs_; }
  // The multiplayer login or the connection to the room service is under way.
  MultiplayerLogin& AccountLogin() { return login_; }
  bool isLoggingIn() const { return login_.IsBusy(); }
  bool isConnecting() const { return room_.state() == RoomFlow::State::Connecting; }
  RoomFlow& Rooms() { return room_; }

  // Loads the game's scene; once it is in, the session's controller starts the first stage.
  void LoadLevel() { StartRoutine(WaitForSceneToLoad()); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Start-up and wiring.
  void SetupActions();
  void SetupBackButtonsActions();
  void HookUpActions();
  void InstallRoomCallbacks();
  void InstallScreenHooks();
  void ApplySoundState(bool soundOn);
  void ShowErrorThenMainMenu(const std::string& message, Action afterOK = nullptr);

  // The main menu's own actions.
  void StartSingleplayerGame();
  void SwitchSoundFX();
  void ShowLeaderboard();
  engine::Routine WaitForSceneToLoad();

  // Game screens.
  void ShowObjective(bool firstStage);
  void PresentObjective(const std::string& name, bool firstStage);
  void ShowRoomObjective(int index, bool firstStage);
  void PresentSummary(float timeBonus, int badPropsCollected);
  void ShowPreStageScreen();
  void PresentRateAppPopup(const std::string& URL, Action then);
  void QuitToMenu(bool showAdvert);
  // The game in play ends on this client: the clock runs again, its dialogs and routines go, its
  // scene is unloaded and the belt cleared.
  void EndGameHere();
  void QuitEndGameToMenu();
  void ClearBelt();

  // A rate prompt that came due over the end-of-game screen (its store address), for when it goes.
  std::optional<std::string> waitingRateUrl_;
  MultiplayerLogin login_{*this};
  RoomFlow room_{*this};
  GameDialogs dialogs_{*this};
  ScreenRouter router_;
};

}  // namespace game

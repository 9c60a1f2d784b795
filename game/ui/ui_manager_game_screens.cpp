// The UI manager's game screens: each stage's objective, the stage summary, the pause dialog, the
// end of the game with the rate prompt, the tracking-lost dialog and the way back to the menu.
//
// The game has one popup, so two dialogs can meet: the pause can be opened over an objective, and
// the tracking-lost dialog can come over any of them. The dialog the player still has to answer is
// kept as a way to show it again, and comes back when the dialog that cut in is answered; a dialog
// that arrives while the pause or the tracking-lost dialog is up waits behind it.
#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/button.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/services/ad_manager.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/rate_app.h"
#include "game/session/ball_throw_button.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/sound_manager.h"
#include "game/session/ui_hud.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "platform/analytics/analytics.h"

namespace game {

namespace {

constexpr const char* kLevelSceneName = "Level";
constexpr int kTrackingRetryMs = 1000;

template <class T>
void ShowScreen(const engine::Handle<T>& screen) {
  if (auto* s = screen.get()) s->Show();
}
template <class T>
void HideScreen(const engine::Handle<T>& screen) {
  if (auto* s = screen.get()) s->Hide();
}

void Progress(const char* name) {
  platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete, name);
}

bool IsMasterClient() {
  return MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient();
}

void SetBackPanel(UIPopup& popup, bool on) {
  if (engine::GameObject* back = popup.BackPanel.get()) back->SetActive(on);
}

// Whether the shooter ignores presses; a game without a shooter has no throws to hold.
bool ThrowsHeld() {
  return !ShootScriptMultiplayer::Instance || ShootScriptMultiplayer::Instance->isPaused;
}
void HoldThrows(bool held) {
  if (ShootScriptMultiplayer::Instance) ShootScriptMultiplayer::Instance->isPaused = held;
}

void StartTrackingWatch() {
  if (ARGamePlaneManager::Instance)
    engine::Start(ARGamePlaneManager::Instance->CheckTrackingDistance(), "CheckTrackingDistance");
}

engine::Task<> StartTrackingWatchAfter(int delayMs) {
  co_await engine::Delay(delayMs);
  StartTrackingWatch();
}

void UnloadLevel() {
  engine::SceneManager& scenes = engine::Engine::Current()->scenes();
  if (scenes.GetSceneByName(kLevelSceneName)) scenes.UnloadSceneAsync(kLevelSceneName);
}

}  // namespace

void UIManager::PresentGameDialog(std::function<void()> present) {
  if (pauseShown_) {
    underThePause_ = std::move(present);  // "Return" brings it
    return;
  }
  waitingDialog_ = std::move(present);
  if (trackingLostShown_) return;
  waitingDialog_();
}

void UIManager::DialogAnswered() {
  waitingDialog_ = nullptr;
}

// ---- first stage ----

void UIManager::LoadGame() {
  SmashSessionController* session = SmashSessionController::Instance;
  if (!session) {
    engine::Log::Error("SmashSessionController.Instance is missing");
    return;
  }
  session->LoadFirstSmashStage();
  if (UIHUD* hud = HUDScreen.get()) hud->SetScoreText(0);
  const std::string name = ToText(session->CurrentSmashStageType);
  if (IsSinglePlayer && IsSinglePlayer->Value) {
    ShowObjective(true);
  } else if (MultiplayerConnect::Instance) {
    MultiplayerConnect::Instance->Send<calls::StartGameRPC>(DecodeStageTypeFromStringToInt(name));
  }
}

void UIManager::ShowObjective(bool firstStage) {
  if (!SmashSessionController::Instance) return;
  const std::string name = ToText(SmashSessionController::Instance->CurrentSmashStageType);
  engine::Handle<UIManager> self(this);
  PresentGameDialog([self, name, firstStage] {
    if (self) self->PresentObjective(name, firstStage);
  });
}

void UIManager::PresentObjective(const std::string& name, bool firstStage) {
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  popup->SetMessage(name + " Stage", "We are collecting " + name + ", smash everything that is NOT " + name);
  engine::Handle<UIManager> self(this);
  popup->SetPrimary("Got it!", [self, firstStage] {
    if (!self) return;
    self->DialogAnswered();
    HideScreen(self->PopupScreen);
    ShowScreen(self->HUDScreen);
    if (SmashSessionController* session = SmashSessionController::Instance) {
      if (firstStage)
        session->StartSmashSession();
      else
        session->ResumeSmashSession();
    }
  });
  popup->SetSingleOption(true);
  popup->Show();
  popup->SetNormalPopup();
}

// The objective on every client of a room: only the master client can confirm it.
void UIManager::ShowInitialPopup(int index) {
  ShowRoomObjective(index, true);
}

void UIManager::ShowPreStagePopup(int index) {
  ShowRoomObjective(index, false);
}

// The first stage's "Got it!" starts the session; a later stage's resumes it.
void UIManager::ShowRoomObjective(int index, bool firstStage) {
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  const bool master = IsMasterClient();
  const std::string name = DecodeStageTypeFromIntToString(index);
  popup->SetMessage(name + " Stage", "We are collecting " + name + ", smash everything that is NOT " + name);
  if (master) {
    popup->SetPrimary("Got it!", [firstStage] {
      if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->Send<calls::ChangeUIRPC>();
      if (SmashSessionController* session = SmashSessionController::Instance)
        firstStage ? session->StartSmashSession() : session->ResumeSmashSession();
    });
    popup->SetSingleOption(true);
  } else {
    popup->SetNoButton();
  }
  popup->Show();
  popup->SetNormalPopup();
}

// ---- stage summary and next stage ----

void UIManager::ShowSummaryScreen(float timeBonus, int badPropsCollected) {
  Progress("OnStageCompleted");
  engine::Handle<UIManager> self(this);
  PresentGameDialog([self, timeBonus, badPropsCollected] {
    if (self) self->PresentSummary(timeBonus, badPropsCollected);
  });
}

void UIManager::PresentSummary(float timeBonus, int badPropsCollected) {
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  popup->SetStageSummary(timeBonus, badPropsCollected);
  engine::Handle<UIManager> self(this);
  if (IsSinglePlayer && IsSinglePlayer->Value) {
    popup->SetPrimary("Next Stage", [self] {
      if (!self) return;
      self->DialogAnswered();
      self->CloseSummaryScreen();
    });
    popup->SetSingleOption(true);
  } else if (IsMasterClient()) {
    popup->SetPrimary("Next Stage", [] {
      if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->Send<calls::CloseSummaryScreenRPC>();
    });
    popup->SetSingleOption(true);
    if (SmashSessionController* session = SmashSessionController::Instance)
      if (engine::GameObject* button = session->BallThrowButton.get()) {
        SetTouchable(*button, false);
        button->SetActive(false);
      }
  } else {
    popup->SetNoButton();
  }
  popup->Show();
  HideScreen(HUDScreen);
}

void UIManager::CloseSummaryScreen() {
  ShowScreen(HUDScreen);
  HideScreen(PopupScreen);
  ShowPreStageScreen();
}

void UIManager::ShowPreStageScreen() {
  SmashSessionController* session = SmashSessionController::Instance;
  if (!session) return;
  if (IsSinglePlayer && IsSinglePlayer->Value) {
    session->LoadNextSmashStage();
    ShowObjective(false);
  } else if (IsMasterClient()) {
    session->LoadNextSmashStage();
    const std::string name = ToText(session->CurrentSmashStageType);
    engine::Log::Error("\nShowPreStageScreen Stage :" + name);
    MultiplayerConnect::Instance->Send<calls::LoadNextStageRPC>(DecodeStageTypeFromStringToInt(name));
  }
}

// ---- pause ----

void UIManager::OpenPauseDialog() {
  // The tracking-lost dialog is answered first; a second press of pause changes nothing.
  if (trackingLostShown_ || pauseShown_) return;
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  SetButtonPerAR(RePositionConveyorButton);
  SetButtonPerAR(DisableARButton);
  popup->Show();
  engine::Time::SetTimeScale(0);
  if (SoundManager::Instance) SoundManager::Instance->StopAllSounds();
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Pause();
  pauseShown_ = true;
  underThePause_ = waitingDialog_;
  engine::Handle<UIManager> self(this);
  waitingDialog_ = [self] {
    if (self) self->PresentPauseDialog();
  };
  PresentPauseDialog();
}

void UIManager::PresentPauseDialog() {
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  // The normal layout: a tracking-lost dialog may have switched its labels off.
  popup->SetNormalPopup();
  popup->SetMessage("Pause", "Please return to the game");
  engine::Handle<UIManager> self(this);
  popup->SetSecondary("Return", [self] {
    engine::Time::SetTimeScale(1);
    if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
    if (SoundManager::Instance) SoundManager::Instance->PlayConveyorBackgroundSound();
    if (!self) return;
    self->HideButton(self->RePositionConveyorButton);
    self->HideButton(self->DisableARButton);
    HideScreen(self->PopupScreen);
    self->pauseShown_ = false;
    // Paused over an objective: it comes back, and throws wait for its answer again.
    self->waitingDialog_ = std::move(self->underThePause_);
    self->underThePause_ = nullptr;
    if (self->waitingDialog_) {
      HoldThrows(true);
      self->waitingDialog_();
    }
  });
  popup->SetPrimary("Quit to menu", [self] {
    if (self) self->QuitToMenu(true);
  });
  popup->SetSingleOption(false);
  popup->Show();
}

bool UIManager::ReturnFromPause() {
  if (!isPauseShown()) return false;
  UIPopup* popup = PopupScreen.get();
  engine::Button* back = popup ? popup->ButtonSecondary.get() : nullptr;
  return back && back->IsInteractable() && back->Click();
}

// ---- quitting and clearing the belt ----

void UIManager::QuitToMenu(bool showAdvert) {
  engine::Time::SetTimeScale(1);
  HideScreen(PopupScreen);
  HideScreen(HUDScreen);
  StopAllRoutines();
  waitingDialog_ = nullptr;
  underThePause_ = nullptr;
  pauseShown_ = false;
  if (IsSinglePlayer && IsSinglePlayer->Value) {
    ShowMainMenuPerAR();
  } else {
    ShowScreen(InRoomScreen);
  }
  UnloadLevel();
  ClearBelt();
  if (showAdvert && AdManager::Instance) AdManager::Instance->ShowAd();
  ShowScreen(BackgroundPanel);
}

void UIManager::ClearBelt() {
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  engine::GameObject* riding = belt ? belt->PropsOnBelt.get() : nullptr;
  if (!riding) {
    engine::Log::Error("ARScene missing");
    return;
  }
  for (engine::Transform* child : riding->transform().children()) engine::Destroy(&child->gameObject());
}

// ---- end of game ----

void UIManager::ShowAdAtEndOfGame(bool isMultiplayer) {
  UnloadLevel();
  ClearBelt();
  ShowEndGameScreen(isMultiplayer);
}

void UIManager::ShowEndGameScreen(bool isMultiplayer) {
  Progress("OnGameOver");
  if (RateApp::Instance) RateApp::Instance->DoRateAppFlow();
  if (UIEndGame* screen = EndGameScreen.get()) {
    engine::Handle<UIManager> self(this);
    screen->SetScoreText(GameScore::Value()).SetPunText().SetQuitToMenuButtonAction([self, isMultiplayer] {
      if (!self) return;
      if (isMultiplayer) {
        if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->DoLeaveRoom();
        if (AdManager::Instance) AdManager::Instance->ShowAd();
      } else {
        self->QuitEndGameToMenu();
      }
    });
  }
  ShowScreen(EndGameScreen);
  ShowScreen(BackgroundPanel);
  HideScreen(HUDScreen);
}

void UIManager::QuitEndGameToMenu() {
  if (AdManager::Instance) AdManager::Instance->ShowAd();
  ShowMainMenuPerAR();
  HideButton(DisableARButton);
  HideScreen(EndGameScreen);
  if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
    LeaderboardHandler::PostScoreToLeaderboard(GameScore::Value());
}

void UIManager::ShowRateAppPopup(const std::string& URL) {
  // The prompt belongs to the end-of-game screen; once the player has left it, it is dropped.
  if (!EndGameScreen || !EndGameScreen->IsVisible()) {
    engine::Log::Info("The end-of-game screen has been left; no rate prompt");
    return;
  }
  engine::Handle<UIManager> self(this);
  PresentGameDialog([self, URL] {
    if (self) self->PresentRateAppPopup(URL);
  });
}

void UIManager::PresentRateAppPopup(const std::string& URL) {
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  popup->Show();
  popup->SetNormalPopup();
  HideScreen(EndGameScreen);
  popup->SetMessage("Rate us!", "Are you enjoying the game?\nPlease tell us what you think");
  engine::Handle<UIManager> self(this);
  popup->SetSecondary("Rate the game", [self, URL] {
    engine::Application::OpenURL(URL);
    engine::PlayerPrefs::SetInt(RateApp::kHasRatedKey, 1);
    if (!self) return;
    self->DialogAnswered();
    HideScreen(self->PopupScreen);
    ShowScreen(self->EndGameScreen);
  });
  popup->SetPrimary("Remind me later", [self] {
    if (!self) return;
    self->DialogAnswered();
    HideScreen(self->PopupScreen);
    ShowScreen(self->EndGameScreen);
  });
  popup->SetSingleOption(false);
}

// ---- tracking lost ----

void UIManager::ShowTrackingLost() {
  if (trackingLostShown_) return;  // another watch has already said so
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  popup->DisableAllElements();
  SetBackPanel(*popup, true);
  popup->SetSingleOption(false).SetTitle("AR Tracking Lost");
  throwsHeldBeforeTrackingLost_ = ThrowsHeld();
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Pause();
  engine::Handle<UIManager> self(this);
  popup->SetPrimary("Disable AR", [self] {
    if (self) self->AnswerTrackingLost(true);
  });
  popup->SetSecondary("Cancel", [self] {
    if (self) self->AnswerTrackingLost(false);
  });
  popup->SetNoContentPopup();
  popup->Show();
  if (popup->IsVisible()) {
    trackingLostShown_ = true;
    return;
  }
  // Refused over the main menu: nothing waits for an answer, so the watch starts again shortly
  // and the backdrop goes.
  SetBackPanel(*popup, false);
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
  HoldThrows(throwsHeldBeforeTrackingLost_);
  engine::Start(StartTrackingWatchAfter(kTrackingRetryMs), "CheckTrackingDistance");
}

void UIManager::AnswerTrackingLost(bool disableAR) {
  if (disableAR) {
    HideButton(DisableARButton);
    HideButton(RePositionConveyorButton);
    if (ARGamePlaneManager* ar = ARGamePlaneManager::Instance) {
      ar->isTrackingDistance = false;
      ar->DisableAR();
    }
  }
  if (UIPopup* popup = PopupScreen.get()) SetBackPanel(*popup, false);
  HideScreen(PopupScreen);
  trackingLostShown_ = false;
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
  // A dialog that was up, or came meanwhile, is shown again and keeps the throws waiting.
  HoldThrows(throwsHeldBeforeTrackingLost_ || waitingDialog_);
  if (waitingDialog_) waitingDialog_();
  StartTrackingWatch();
}

}  // namespace game

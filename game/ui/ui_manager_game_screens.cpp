// The UI manager's game screens: each stage's objective, the stage summary, the end of the game
// with the rate prompt and the way back to the menu. How the dialogs among them meet the pause and
// the tracking-lost dialog is GameDialogs'.
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/storage/player_prefs.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/services/ad_manager.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/rate_app.h"
#include "game/session/ball_throw_button.h"
#include "game/session/game_score.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage.h"
#include "game/session/ui_hud.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "platform/analytics/analytics.h"

namespace game {

namespace {

constexpr const char* kLevelSceneName = "Level";

void Progress(const char* name) {
  platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete, name);
}

// False without a MultiplayerConnect. A true answer therefore also tells the caller that the
// instance exists, which ShowPreStageScreen relies on.
bool IsMasterClient() {
  return MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient();
}

std::string ObjectiveTitle(const std::string& material) {
  return material + " Stage";
}

std::string ObjectiveText(const std::string& material) {
  return "We are collecting " + material + ", smash everything that is NOT " + material;
}

// How big this stage's goal is, and why it is bigger than a new player's first.
std::string GoalNote(const std::string& material) {
  const int needed = SmashStage::GoodPropsNeededToClearStage;
  const std::string goal = std::to_string(needed) + " " + material + " to clear this stage";
  if (needed <= SmashStage::kFirstGoodPropsNeeded)
    return goal + ". Every stage cleared asks for one more, and the next game carries it on.";
  return goal + ": one more for every stage cleared, your last games' too.";
}

// The first stage's "Got it!" starts the session; a later stage's resumes it.
void StartOrResumeSession(bool firstStage) {
  if (SmashSessionController* session = SmashSessionController::Instance)
    firstStage ? session->StartSmashSession() : session->ResumeSmashSession();
}

// The lookup by name makes a call with no level loaded do nothing, so each way out of a game can
// call this without knowing what an earlier one has done.
void UnloadLevel() {
  engine::SceneManager& scenes = engine::Engine::Current()->scenes();
  if (scenes.GetSceneByName(kLevelSceneName)) scenes.UnloadSceneAsync(kLevelSceneName);
}

}  // namespace

// ---- first stage ----

void UIManager::LoadGame() {
  LeaderboardHandler::GameStarted(GameState == GameMode::Multiplayer);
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
  dialogs_.Present([self, name, firstStage] {
    if (self) self->PresentObjective(name, firstStage);
  });
}

void UIManager::PresentObjective(const std::string& name, bool firstStage) {
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  engine::Handle<UIManager> self(this);
  popup->ShowMessage(ObjectiveTitle(name), ObjectiveText(name),
                     PopupButton{"Got it!", [self, firstStage] {
                                   if (!self) return;
                                   self->dialogs_.Answered();
                                   self->HidePopup();
                                   self->router_.Show(Screen::HUD);
                                   StartOrResumeSession(firstStage);
                                 }});
  popup->SetNote(GoalNote(name));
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
  const std::string name = DecodeStageTypeFromIntToString(index);
  std::optional<PopupButton> gotIt;
  if (IsMasterClient())
    gotIt = PopupButton{"Got it!", [firstStage] {
                          if (MultiplayerConnect::Instance)
                            MultiplayerConnect::Instance->Send<calls::ChangeUIRPC>();
                          StartOrResumeSession(firstStage);
                        }};
  popup->ShowMessage(ObjectiveTitle(name), ObjectiveText(name), std::move(gotIt));
  // The master runs the stages and knows the goal; the others see it on the HUD.
  if (IsMasterClient()) popup->SetNote(GoalNote(name));
}

// ---- stage summary and next stage ----

void UIManager::ShowSummaryScreen(float timeBonus, int badPropsCollected) {
  Progress("OnStageCompleted");
  engine::Handle<UIManager> self(this);
  dialogs_.Present([self, timeBonus, badPropsCollected] {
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
      self->dialogs_.Answered();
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
  router_.Leave(Screen::HUD);
}

void UIManager::CloseSummaryScreen() {
  router_.Show(Screen::HUD);
  HidePopup();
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

// ---- quitting and clearing the belt ----

void UIManager::EndGameHere() {
  engine::Time::SetTimeScale(1);
  HidePopup();
  StopAllRoutines();
  dialogs_.Clear();
  UnloadLevel();
  ClearBelt();
}

bool UIManager::IsGameLoaded() const {
  return engine::Engine::Current()->scenes().GetSceneByName(kLevelSceneName) != nullptr;
}

void UIManager::QuitToMenu(bool showAdvert) {
  if (IsSinglePlayer && IsSinglePlayer->Value) {
    router_.Show(Screen::MainMenu, Backdrop::On);
    SetButtonPerAR(RePositionConveyorButton);
  } else {
    router_.Show(Screen::Room, Backdrop::On);
  }
  EndGameHere();
  if (showAdvert && AdManager::Instance) AdManager::Instance->ShowAd();
}

void UIManager::ClearBelt() {
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  engine::GameObject* riding = belt ? belt->PropsOnBelt.get() : nullptr;
  if (!riding) {
    engine::Log::Error("ARScene missing");
    return;
  }
  // Only the children are destroyed; the object that holds them stays for the next game.
  for (engine::Transform* child : riding->transform().children()) engine::Destroy(&child->gameObject());
}

// ---- end of game ----

void UIManager::ShowAdAtEndOfGame(bool isMultiplayer) {
  // The level and its props go first, then the end screen comes up. The advert itself is requested
  // later, by that screen's quit button.
  UnloadLevel();
  ClearBelt();
  ShowEndGameScreen(isMultiplayer);
}

void UIManager::ShowEndGameScreen(bool isMultiplayer) {
  Progress("OnGameOver");
  if (RateApp::Instance) RateApp::Instance->DoRateAppFlow();
  if (UIEndGame* screen = EndGameScreen.get()) {
    engine::Handle<UIManager> self(this);
    screen->SetScoreText(GameScore::Value())
        .RecordBestScore(GameScore::Value())
        .SetPunText()
        .SetQuitToMenuButtonAction([self, isMultiplayer] {
          if (!self) return;
          Action leave = [self, isMultiplayer] {
            if (!self) return;
            if (isMultiplayer) {
              if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->DoLeaveRoom();
              if (AdManager::Instance) AdManager::Instance->ShowAd();
            } else {
              self->QuitEndGameToMenu();
            }
          };
          // A rate prompt that came due on this screen comes now, as it is left; its answer
          // goes on the way the button leads.
          if (!self->waitingRateUrl_) return leave();
          const std::string url = *self->waitingRateUrl_;
          self->waitingRateUrl_.reset();
          self->router_.Leave(Screen::EndGame);
          self->dialogs_.Present([self, url, leave] {
            if (self) self->PresentRateAppPopup(url, leave);
          });
        });
  }
  router_.Show(Screen::EndGame, Backdrop::On);
}

void UIManager::QuitEndGameToMenu() {
  if (AdManager::Instance) AdManager::Instance->ShowAd();
  // Back on the menu whole: both AR buttons as AR allows, and the score posted without the
  // leaderboard coming over the menu (its button opens it).
  ShowMainMenuPerAR();
  SetButtonPerAR(DisableARButton);
  if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
    LeaderboardHandler::PostScore(GameScore::Value());
}

void UIManager::ShowRateAppPopup(const std::string& URL) {
  // Never over the end-of-game screen: the prompt waits for the player to leave it, and comes
  // on the way out. Once the player has left, it is dropped.
  if (!router_.IsUp(Screen::EndGame)) {
    engine::Log::Info("The end-of-game screen has been left; no rate prompt");
    return;
  }
  engine::Log::Info("The rate prompt waits until the end-of-game screen is left");
  waitingRateUrl_ = URL;
}

void UIManager::PresentRateAppPopup(const std::string& URL, Action then) {
  UIPopup* popup = PopupScreen.get();
  if (!popup) return;
  engine::Handle<UIManager> self(this);
  // Either answer goes on the way the player was leaving the end-of-game screen.
  auto answered = [self, then] {
    if (!self) return;
    self->dialogs_.Answered();
    self->HidePopup();
    if (then) then();
  };
  popup->ShowMessage("Rate us!", "Are you enjoying the game?\nPlease tell us what you think",
                     PopupButton{"Remind me later", answered},
                     PopupButton{"Rate the game", [answered, URL] {
                                   engine::Application::OpenURL(URL);
                                   engine::PlayerPrefs::SetInt(RateApp::kHasRatedKey, 1);
                                   answered();
                                 }});
}

void UIManager::ShowTrackingLost() {
  dialogs_.ShowTrackingLost();
}

}  // namespace game

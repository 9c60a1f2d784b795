// The UI manager's single-player game screens: objectives, stage summary, pause and game over.
#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/services/leaderboard_handler.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/sound_manager.h"
#include "game/session/ui_hud.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"
#include "platform/analytics/analytics.h"

namespace game {

namespace {

constexpr int kLevelSceneIndex = 2;
constexpr const char* kLevelSceneName = "Level";

void ShowScreen(const engine::Handle<UIBaseScreen>& screen) {
  if (auto* s = screen.get()) s->Show();
}
void HideScreen(const engine::Handle<UIBaseScreen>& screen) {
  if (auto* s = screen.get()) s->Hide();
}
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

}  // namespace

void UIManager::PlaySingleplayer() {
  if (IsSinglePlayer) IsSinglePlayer->Value = true;
  Progress("OnSingleplayerButtonClicked");
  HideScreen(MainMenuScreen);
  ShowScreen(HUDScreen);
  if (UIHUD* hud = HUDScreen.get()) hud->ShowPauseButton(true);
  auto load =
      engine::Engine::Current()->scenes().LoadSceneAsync(kLevelSceneIndex, engine::LoadSceneMode::Additive);
  load->OnCompleted([self = engine::Handle<UIManager>(this)] {
    if (self) self->LoadGame();
  });
}

void UIManager::LoadGame() {
  CheckProp::myScore = 0;
  if (UIHUD* hud = HUDScreen.get()) hud->SetScoreText(0);
  if (!SmashSessionController::Instance) {
    engine::Log::Error("SmashSessionController.Instance is missing");
    return;
  }
  SmashSessionController::Instance->LoadNextSmashStage();
  ShowObjective(true);
}

// The objective dialog of the current stage type; "Got it!" starts or resumes the session.
void UIManager::ShowObjective(bool firstStage) {
  UIPopup* popup = Popup.get();
  if (!popup || !SmashSessionController::Instance) return;
  const std::string name = ToText(SmashSessionController::Instance->CurrentSmashStageType);
  popup->SetMessage(name + " Stage", "We are collecting " + name + ", smash everything that is NOT " + name);
  engine::Handle<UIManager> self(this);
  popup->SetPrimary("Got it!", [self, firstStage] {
    if (!self) return;
    HideScreen(self->Popup);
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

void UIManager::ShowSummaryScreen(float timeBonus, int badPropsCollected) {
  UIPopup* popup = Popup.get();
  if (!popup) return;
  popup->SetStageSummary(timeBonus, badPropsCollected);
  Progress("OnStageCompleted");
  engine::Handle<UIManager> self(this);
  popup->SetPrimary("Next Stage", [self] {
    if (self) self->CloseSummaryScreen();
  });
  popup->SetSingleOption(true);
  popup->Show();
  HideScreen(HUDScreen);
}

void UIManager::CloseSummaryScreen() {
  ShowScreen(HUDScreen);
  HideScreen(Popup);
  ShowPreStageScreen();
}

void UIManager::ShowPreStageScreen() {
  if (!IsSinglePlayer || !IsSinglePlayer->Value) return;  // rooms run their stages through the master
  if (!SmashSessionController::Instance) return;
  SmashSessionController::Instance->LoadNextSmashStage();
  ShowObjective(false);
}

void UIManager::PauseGame() {
  UIPopup* popup = Popup.get();
  if (!popup) return;
  popup->Show();
  engine::Time::SetTimeScale(0);
  if (SoundManager::Instance) SoundManager::Instance->StopAllSounds();
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Pause();
  popup->SetMessage("Pause", "Please return to the game");
  engine::Handle<UIManager> self(this);
  popup->SetSecondary("Return", [self] {
    engine::Time::SetTimeScale(1);
    if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
    if (SoundManager::Instance) SoundManager::Instance->PlayConveyorBackgroundSound();
    if (self) HideScreen(self->Popup);
  });
  popup->SetPrimary("Quit to menu", [self] {
    if (self) self->QuitToMenu();
  });
  popup->SetSingleOption(false);
}

void UIManager::QuitToMenu() {
  engine::Time::SetTimeScale(1);
  HideScreen(Popup);
  HideScreen(HUDScreen);
  StopAllRoutines();
  ShowScreen(MainMenuScreen);
  engine::Engine::Current()->scenes().UnloadSceneAsync(kLevelSceneName);
  RemovePropsFromARScene();
  ShowScreen(BackgroundPanel);
}

void UIManager::ShowAdAtEndOfGame(bool isMultiplayer) {
  engine::Engine::Current()->scenes().UnloadSceneAsync(kLevelSceneName);
  RemovePropsFromARScene();
  ShowEndGameScreen(isMultiplayer);
}

void UIManager::ShowEndGameScreen(bool) {
  Progress("OnGameOver");
  if (UIEndGame* screen = EndGameScreen.get()) {
    screen->SetScoreText(CheckProp::myScore)
        .SetPunText()
        .SetQuitToMenuButtonAction([self = engine::Handle<UIManager>(this)] {
          if (self) self->QuitEndGameToMenu();
        });
  }
  ShowScreen(EndGameScreen);
  ShowScreen(BackgroundPanel);
  HideScreen(HUDScreen);
}

void UIManager::QuitEndGameToMenu() {
  ShowScreen(MainMenuScreen);
  HideScreen(EndGameScreen);
  if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
    LeaderboardHandler::PostScoreToLeaderboard(CheckProp::myScore);
  if (!MainMenuScreen) PlaySingleplayer();
}

void UIManager::RemovePropsFromARScene() {
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  engine::GameObject* riding = belt ? belt->PropsOnBelt.get() : nullptr;
  if (!riding) {
    engine::Log::Error("ARScene missing");
    return;
  }
  for (engine::Transform* child : riding->transform().children()) engine::Destroy(&child->gameObject());
}

void UIManager::DoCreateRoom(const std::string&, const std::string&) {
  engine::Log::Warning("Rooms are not available in this build");
}

}  // namespace game

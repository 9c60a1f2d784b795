// The UI manager between the menu and play: the start of a single-player game, the loading of the
// game's scene, and the room screen's relays to the room flow.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/session/ui_hud.h"
#include "game/ui/ui_manager.h"
#include "platform/analytics/analytics.h"

namespace game {

namespace {

constexpr int kLevelSceneIndex = 2;
constexpr const char* kLevelSceneName = "Level";

}  // namespace

void UIManager::StartSingleplayerGame() {
  if (engine::Engine::Current()->scenes().GetSceneByName(kLevelSceneName)) {
    engine::Log::Warning("A game is already loaded; the single-player button starts no second one");
    return;
  }
  HideButton(ExitMultiplayerGameButton);
  GameState = GameMode::Singleplayer;
  router_.Show(Screen::None, Backdrop::Off);
  HideButton(RePositionConveyorButton);
  HideButton(DisableARButton);
  if (IsSinglePlayer) IsSinglePlayer->Value = true;
  // The HUD itself comes with the first objective's "Got it!".
  if (UIHUD* hud = HUDScreen.get()) hud->ShowPauseButton(true);
  StartRoutine(WaitForSceneToLoad());
  platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete, "OnSingleplayerButtonClicked");
}

engine::Routine UIManager::WaitForSceneToLoad() {
  auto load =
      engine::Engine::Current()->scenes().LoadSceneAsync(kLevelSceneIndex, engine::LoadSceneMode::Additive);
  while (!load->isDone()) co_await engine::NextFrame();
  if (IsSessionController()) LoadGame();
}

UIManager& UIManager::ShowRoom(const std::string& owner, bool isOwner) {
  room_.Entered(owner, isOwner);
  return *this;
}

void UIManager::UpdateNumberOfPlayers(int value) {
  room_.UpdateNumberOfPlayers(value);
}

void UIManager::LeaveRoom() {
  room_.Leave();
}

}  // namespace game

// The screen-flow controller. It answers who runs the game, relays the session's timer, objective
// and thumbnail updates to the HUD, and runs a single-player game's screens: each stage's
// objective, the stage summary, the pause dialog and the end of the game.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/session/variable_assets.h"

namespace game {

class UIBaseScreen;
class UIEndGame;
class UIHUD;
class UIPopup;

class UIManager : public engine::Component {
 public:
  static inline UIManager* Instance = nullptr;

  std::shared_ptr<BoolSO> IsSinglePlayer;

  // Screens, wired by the UI scene; the menu and end-of-game screens may be absent.
  engine::Handle<UIHUD> HUDScreen;
  engine::Handle<UIPopup> Popup;
  engine::Handle<UIBaseScreen> MainMenuScreen;
  engine::Handle<UIEndGame> EndGameScreen;
  engine::Handle<UIBaseScreen> BackgroundPanel;

  // Starts a single-player game: the HUD shows and the game scene loads; LoadGame runs when it is in.
  void PlaySingleplayer();
  // The first stage's objective; "Got it!" starts the session.
  void LoadGame();
  void CloseSummaryScreen();
  // Hands the throw's reloading flash to the HUD.
  void PlayReloading();
  // The HUD's pause button: time stops and the pause dialog asks to return or quit.
  void PauseGame();
  // The game is over: the game scene goes, the belt is cleared and the end-of-game screen shows.
  virtual void ShowAdAtEndOfGame(bool isMultiplayer);
  void ShowEndGameScreen(bool isMultiplayer);
  void RemovePropsFromARScene();
  virtual void DoCreateRoom(const std::string& roomName, const std::string& password);

  // This client runs the session: a single-player game, or the master client of a room.
  bool IsSessionController() const;

  virtual void UpdateTimeOnHUD(float time);
  virtual void SetLeaveText(int goodPropsLeft, const std::string& objective);
  virtual void UpdateLeaveText(int goodPropsLeft, const std::string& goodProp);
  virtual void UpdateThumbnails(int stageIndex);
  virtual void ShowSummaryScreen(float timeBonus, int badPropsCollected);
  // The phone wandered too far from the belt: the game pauses and the popup offers "Disable AR".
  virtual void ShowTrackingLost();

 private:
  void ShowPreStageScreen();
  void ShowObjective(bool firstStage);
  void QuitToMenu();
  void QuitEndGameToMenu();

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game

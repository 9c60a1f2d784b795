// The screen-flow controller. So far it answers who runs the game and takes the session's HUD,
// objective and summary updates; its screens and flows come with the UI scene.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "game/session/variable_assets.h"

namespace game {

class UIManager : public engine::Component {
 public:
  static inline UIManager* Instance = nullptr;

  std::shared_ptr<BoolSO> IsSinglePlayer;

  // This client runs the session: a single-player game, or the master client of a room.
  bool IsSessionController() const;

  virtual void UpdateTimeOnHUD(float time);
  virtual void SetLeaveText(int goodPropsLeft, const std::string& objective);
  virtual void UpdateLeaveText(int goodPropsLeft, const std::string& goodProp);
  virtual void UpdateThumbnails(int stageIndex);
  virtual void ShowSummaryScreen(float timeBonus, int badPropsCollected);

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game

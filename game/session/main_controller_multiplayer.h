// The game-wide switches of one game: ends the game when the time is up, pauses and resumes the
// player's throws, and handles the rat, which is dragged off the belt for a bonus rather than
// shot. One per game scene.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/session/variable_assets.h"

namespace game {

class MainControllerMultiplayer : public engine::Component {
 public:
  static inline MainControllerMultiplayer* Instance = nullptr;

  // True from the start of a rat drag until its bonus is granted; a tap on the rat then shows no
  // swipe prompt.
  static bool DonotHitRat() { return donotHitRat_; }
  static void SetDonotHitRat(bool dragging, std::string_view why);

  // Rat drag bonuses granted since the process started (for the bot's report).
  static inline int ratBonusesGranted = 0;

  static constexpr float kShotDenialSeconds = 0.5f;

  std::shared_ptr<BoolSO> IsSingleplayer;  // configured
  bool IsSp = false;
  engine::Handle<engine::GameObject> Sounds;
  engine::Handle<engine::GameObject> inputImage;
  engine::Handle<engine::GameObject> BonusTextCue;
  engine::RoutineHandle SwipeCooldown;
  // Opens the platform leaderboard; wired by the scene to the game services.
  std::function<void()> OpenLeaderboard;

  virtual void GameOver();
  void Pause();
  void Unpause();
  // The drag on a rat, bound by the scene to each rat's gesture, which reports the rat it moves.
  // Without a rat they use the shooter's Target, the rat last tapped.
  void RatDragStarted(engine::GameObject* rat);
  void RatDragBonus(engine::GameObject* rat);
  void RatDragStarted();
  void RatDragBonus();
  void StopSwipeCooldown();
  void LeaderBoard();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine DenyShooting();

  static inline bool donotHitRat_ = false;
};

}  // namespace game

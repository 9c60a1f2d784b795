// Runs one game: picks each stage's type so recent types do not repeat, starts the stages, counts
// the time down in tenths of a second, credits the stage bonus and ends the game when time is up.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/session/smash_stage.h"
#include "game/session/smash_stage_type.h"

namespace game {

enum class SmashSessionState { Ready, Running, Summary, Over };

class SmashSessionController : public engine::Component {
 public:
  static constexpr float InitialConveyorSpeed = 1.0f;
  static constexpr float InitialConveyorSpeedStep = 0.05f;
  static constexpr float timeStep = 0.1f;  // seconds per clock tick
  static constexpr int stagesBackToNotRepeat = 2;
  // Seconds on the session's clock when a game starts; the setting "session.startSeconds".
  static constexpr float kDefaultStartSeconds = 40.0f;
  static constexpr const char* kStartSecondsKey = "session.startSeconds";
  static float StartSeconds();

  static inline SmashSessionController* Instance = nullptr;

  std::vector<engine::Handle<SmashStage>> SmashStages;
  int StageCount = 0;
  SmashStageType CurrentSmashStageType = SmashStageType::Glass;
  int BadPropsCollected = 0;
  float ConveyorSpeedStep = InitialConveyorSpeedStep;
  engine::Handle<engine::GameObject> BallThrowButton;

  // The first stage of a game: the score starts from 0.
  void LoadFirstSmashStage();
  void LoadNextSmashStage();
  void StartSmashSession();
  void ResumeSmashSession();
  void StartSmashStage(SmashStageType stageType);
  void StopSessionAndShowSummaryPopup();
  void StopSmashSession();
  void ForceInstance();

  // Whole seconds credited for a cleared stage with this many wrong props.
  static int TimeBonus(int badPropsCollected);

  float remainingTime() const { return timer; }
  SmashSessionState state() const { return state_; }
  const std::vector<engine::Handle<SmashStage>>& stagesPlayed() const { return StagesPlayed; }

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine PlaySmashSession();
  void BroadcastOrUpdateTimer();
  // The one writer of state_; logs the change.
  void SetState(SmashSessionState state, std::string_view why);

  std::vector<engine::Handle<SmashStage>> StagesPlayed;
  float timer = kDefaultStartSeconds;
  engine::RoutineHandle gameFlow;
  SmashSessionState state_ = SmashSessionState::Ready;
};

}  // namespace game

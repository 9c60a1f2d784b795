// One stage of a game: its material, its pool of props (the children of its object) and the spawn
// routine that feeds props onto the belt until enough good props reached the end.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "game/conveyor/prop_list.h"
#include "game/session/game_event_so.h"
#include "game/session/smash_stage_type.h"

namespace game {

class SmashStage : public engine::Component {
 public:
  static constexpr int GoodPropSpawnProbability = 35;
  static constexpr int SkipSpawnProbability = 15;
  static constexpr float SpawningStepMod = 1.5f;

  // Good props a stage needs; grows by one with every cleared stage and is never reset.
  static constexpr int kFirstGoodPropsNeeded = 5;  // at the start of a run
  static inline int GoodPropsNeededToClearStage = kFirstGoodPropsNeeded;
  // Good props collected at the belt's end since the process started (for the bot's report): a
  // stage's own count goes back to 0 as the stage ends, in the frame of its last collection.
  static inline int goodPropsCollectedTotal = 0;

  SmashStageType Type = SmashStageType::Glass;
  PropListRef StageTargetProps = MakePropList();
  PropListRef StageNonTargetProps = MakePropList();
  int GoodPropsCollected = 0;

  void SetStageEndedEvent(std::shared_ptr<GameEventSO> event) { OnStageEnded = std::move(event); }

  void StartSmashStage();
  void StopSmashStage();

  // A good prop of this stage reached the belt's end here; returns the good props left to show.
  // The session controller (the master, or a single player) counts against its own need; any
  // other peer shows the master's last count less what it has seen collected since.
  int CountGoodPropCollected(bool isSessionController);
  // The same, counted as this peer counts (CountGoodPropCollected) and shown on the HUD.
  void GoodPropRodeOff();
  // The master's count of good props left, as its "UpdateLeaveTextRPC" said.
  void TakeMastersGoodPropsLeft(int goodPropsLeft);

  enum class SpawnChoice { Nothing, GoodProp, Target };
  // What a spawn step puts on the belt for a draw r in [0, 100].
  static SpawnChoice ChooseSpawn(float r);

  // Seconds between spawn steps at the belt's current target speed.
  static float Step();
  bool isSpawning() const;

 private:
  engine::Routine UpdateSmashStage();

  std::shared_ptr<GameEventSO> OnStageEnded;
  engine::RoutineHandle updateSmashStage;
  int mastersGoodPropsLeft_ = 0;  // on a peer that is not the session controller
  int collectedSinceMastersCount_ = 0;
};

}  // namespace game

/*
 * Puts the process-wide game state back to its starting values through static members, so the
 * caller needs no instance of the classes involved. A static value that a run can change has to be
 * added here, or the next run in the same process inherits it.
 */
#include "game/session/fresh_run.h"

#include "game/conveyor/belt_speed.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_stage.h"
#include "game/throwing/hit_cues.h"
#include "game/throwing/shoot_script_multiplayer.h"

namespace game {

void ResetForFreshRun() {
  SmashStage::GoodPropsNeededToClearStage = SmashStage::kFirstGoodPropsNeeded;
  ShootScriptMultiplayer::SetCanShoot(true, "a fresh run");
  HitCues::ShowCorrectCue = false;
  ShootScriptMultiplayer::SetTarget(nullptr, "a fresh run");
  MainControllerMultiplayer::SetDonotHitRat(false, "a fresh run");
  GameScore::Reset("a fresh run");
  BeltSpeed::Set(BeltSpeed::kDefault, "a fresh run");
}

}  // namespace game

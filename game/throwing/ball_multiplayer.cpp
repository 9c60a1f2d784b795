/*
 * Runs every contact through the hit table and carries out the result at once. No contact is
 * remembered, so one ball can act on several props before it goes. Its destroy timers run side by
 * side, and the earliest to finish removes the ball: a hit one second after the start ends it at
 * about 1.1 seconds, not 3.
 */
#include "game/throwing/ball_multiplayer.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/session/game_assets.h"
#include "game/session/smash_session_controller.h"
#include "game/throwing/hit_outcome.h"
#include "game/throwing/hit_rules.h"

namespace game {

void BallMultiplayer::Start() {
  if (!IsSingleplayer) IsSingleplayer = GameAssets::Current().IsSinglePlayer;
  StartRoutine(DestroyAfter(DestroyTime));
}

void BallMultiplayer::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& prop = other.gameObject();
  const SmashStageType stage = SmashSessionController::Instance
                                   ? SmashSessionController::Instance->CurrentSmashStageType
                                   : SmashStageType::Glass;
  const HitOutcome outcome = DecideHit(stage, prop.tag, prop.name);
  if (outcome.effect != SmashEffect::None) {
    // A missing flag counts as a room game.
    ApplyHitOutcome(prop, outcome, IsSingleplayer && IsSingleplayer->Value);
    StartRoutine(DestroyAfter(kDestroyAfterHit));
  }
  if (prop.CompareTag("BeltColliders")) StartRoutine(DestroyAfter(kDestroyAfterBelt));
}

engine::Routine BallMultiplayer::DestroyAfter(float seconds) {
  co_await engine::WaitForSeconds(seconds);
  engine::Destroy(&gameObject());
}

}  // namespace game

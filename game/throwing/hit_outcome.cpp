/*
 * Takes a decided hit down one of two paths. In single-player the effect, the return and the score
 * are carried out directly; in a room they become calls and a delayed return that name the prop by
 * its network id. Both paths share the smash counter and end by passing on the reward flag.
 */
#include "game/throwing/hit_outcome.h"

#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/game_score.h"
#include "game/session/score_popups.h"
#include "game/throwing/hit_cues.h"
#include "game/throwing/hit_rules.h"
#include "game/throwing/prop_return.h"
#include "game/throwing/smash_effects.h"

namespace game {

namespace {

// Nothing here resets it. A room hit with no connection is not counted.
int smashesMade = 0;

void SendSmash(MultiplayerConnect& connect, const HitOutcome& outcome, int networkID) {
  switch (outcome.effect) {
    case SmashEffect::GlassShatter:
      connect.Send<calls::SmashGlassRPC>(networkID);
      break;
    case SmashEffect::SodaCanCrush:
      connect.Send<calls::SmashSodaCanRPC>(networkID);
      break;
    case SmashEffect::OilCanCrush:
      connect.Send<calls::SmashOilCanRPC>(networkID);
      break;
    case SmashEffect::PlasticCrush:
      // Three kinds of plastic prop share one effect, so the call's name tells them apart; any
      // other name is sent as SmashPETRPC.
      if (outcome.roomCall == "SmashAllergyRPC")
        connect.Send<calls::SmashAllergyRPC>(networkID);
      else if (outcome.roomCall == "SmashGlassfulRPC")
        connect.Send<calls::SmashGlassfulRPC>(networkID);
      else
        connect.Send<calls::SmashPETRPC>(networkID);
      break;
    case SmashEffect::None:
      break;
  }
}

}  // namespace

int SmashesMade() {
  return smashesMade;
}

// An outcome without an effect leaves at once, so it also leaves the reward flag as it was.
void ApplyHitOutcome(engine::GameObject& prop, const HitOutcome& outcome, bool isSingleplayer) {
  if (outcome.effect == SmashEffect::None) return;
  MultiplayerConnect* connect = MultiplayerConnect::Instance;
  if (isSingleplayer) {
    PerformSmashEffect(prop, outcome.effect, outcome.boxColliderRule);
    ++smashesMade;
    if (PropReturn::Instance) PropReturn::Instance->ReturnLater(&prop, outcome.pool);
    if (outcome.singleplayerScore != 0) {
      ScorePopups::ScoredAt(prop.transform().position());
      // Straight to the session and the HUD: only a room's score comes back through its calls.
      CountHit(outcome.singleplayerScore, "a hit", nullptr);
    }
  } else if (connect) {
    const int networkID = NetworkIdOf(prop);
    SendSmash(*connect, outcome, networkID);
    ++smashesMade;
    connect->props().StartMoveObjectAwayWithDelay(networkID, outcome.pool);
    // A room hit adds 1 whatever singleplayerScore holds. With OnlyMaster, a thrower who is not
    // the master smashes the prop but sends no score.
    const bool scores = outcome.roomScore == RoomScore::FromThisPeer ||
                        (outcome.roomScore == RoomScore::OnlyMaster && connect->IsMasterClient());
    if (scores) {
      ScorePopups::ScoredAt(prop.transform().position());
      connect->Send<calls::IncrementScoreRPC>(1);
    }
  }
  // This tests whether a value is present, not whether it is true: an optional holding false
  // clears the flag.
  if (outcome.reward) HitCues::ShowCorrectCue = *outcome.reward;
}

}  // namespace game

// Carries out a hit the hit table has decided (`hit_rules.h`): in a single-player game the smash
// effect, the prop's return to its pool 0.8 s later and the score; in a room the smash call, the
// delayed return call and the room's score. Then the reward cue. Every ball that hits props ends
// here, and the score goes on to the session's owner of it.
#pragma once

#include "engine/core/game_object.h"

namespace game {

struct HitOutcome;

void ApplyHitOutcome(engine::GameObject& prop, const HitOutcome& outcome, bool isSingleplayer);

// Smashes made by the local player's balls since the process started (for the bot's report).
int SmashesMade();

}  // namespace game

// The look of a smashed prop: shards fall, cans crush, plastic folds; each plays its sound.
// The prop's children are laid out as the effects expect: pieces at 0 and 1, glass shards before
// the last two, the smash marker second to last and the hit marker last.
#pragma once

#include "engine/core/game_object.h"
#include "game/throwing/hit_rules.h"

namespace game {

void GlassShatter(engine::GameObject& prop);
void SodaCanCrush(engine::GameObject& prop);
void OilCanCrush(engine::GameObject& prop);
void PlasticCrush(engine::GameObject& prop, bool boxColliderRule);
// Fruit falls apart in a room: the watermelon and the pineapple give up their own collider (a
// box where they have no round one), the mixed fruit its box; the pieces drop with theirs.
void WatermelonFallApart(engine::GameObject& prop);
void PineappleFallApart(engine::GameObject& prop);
void FruitsFallApart(engine::GameObject& prop);
void PerformSmashEffect(engine::GameObject& prop, SmashEffect effect, bool boxColliderRule);

// Undoes what a smash did to the prop (its body, colliders and renderer) and puts its pieces back
// together, so that a prop back in its pool rides looking whole, is hit and is judged again.
// The smash and hit markers (the last two children) are left as they are.
void RestoreSmashedProp(engine::GameObject& prop);

}  // namespace game

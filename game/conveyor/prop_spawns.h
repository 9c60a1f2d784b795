// How often each prop has been put on the belt. A return to the pool decided before a later spawn
// of the same prop is stale: the ride it meant is over, and the prop rides again.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class PropSpawns : public engine::Component {
 public:
  int count = 0;
};

// 0 for a prop that has never been spawned.
int SpawnCountOf(const engine::GameObject& prop);
// Every peer counts each spawn of a prop as it puts it on its belt.
void CountSpawn(engine::GameObject& prop);

}  // namespace game

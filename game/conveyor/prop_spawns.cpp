/*
 * Keeps each prop's spawn tally in a component attached at its first spawn; reading the tally
 * never attaches one.
 */
#include "game/conveyor/prop_spawns.h"

namespace game {

int SpawnCountOf(const engine::GameObject& prop) {
  const PropSpawns* spawns = prop.GetComponent<PropSpawns>();
  return spawns ? spawns->count : 0;
}

void CountSpawn(engine::GameObject& prop) {
  PropSpawns* spawns = prop.GetComponent<PropSpawns>();
  if (!spawns) spawns = &prop.AddComponent<PropSpawns>();
  ++spawns->count;
}

}  // namespace game

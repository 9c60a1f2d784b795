/*
 * Reparents a prop, so its world place follows the new parent.
 */
#include "game/conveyor/scene_prop_manager.h"

namespace game {

void ScenePropManager::Adopt(engine::GameObject& prop) {
  prop.transform().SetParent(&transform(), /*worldPositionStays=*/false);
}

}  // namespace game

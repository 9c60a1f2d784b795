// What the belt placement draws: the found surface's dots, the marker and the belt's outline where
// the belt will stand, the backdrop when the camera image is off, and the tutorial's hint pictures.
#pragma once

namespace engine {
class MeshRecipes;
class SpriteRecipes;
}  // namespace engine

namespace game::scenes {

void RegisterPlacementMeshes(engine::MeshRecipes& meshes);
void RegisterPlacementSprites(engine::SpriteRecipes& sprites);

}  // namespace game::scenes

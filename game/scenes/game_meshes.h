// The game's meshes, made in code: the props and their crushed parts ("SodaCan", "CrushedCanTop",
// ...), the belt with its rails and rollers, the smash burst and the hit marker. Sizes are in
// metres around the object's origin, matching the colliders the prop templates give. Unknown
// names fall back on the nearest kind by a word in the name ("BigSodaCan" is drawn as "SodaCan").
#pragma once

namespace engine {
class MeshRecipes;
}  // namespace engine

namespace game::scenes {

void RegisterGameMeshes(engine::MeshRecipes& meshes);

}  // namespace game::scenes

// Scene 2, "Level": one game. The session controller, the three stages with their prop pools, the
// spawner, the main game controller, the shooter and the in-game touch pictures.
#pragma once

namespace engine {
class Scene;
}

namespace game::scenes {

// Where the stage objects wait, out of sight below the belt; props taken off the belt at a stage
// end land on a catcher floor just beneath.
inline constexpr float kStagesDepth = -50.0f;

void BuildLevelScene(engine::Scene& scene);

}  // namespace game::scenes

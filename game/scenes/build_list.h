// The game's scenes in build order (0 the AR scene, 1 the persistent services, 2 "Level", 3 the
// game's screens, 4 the gyroscope rig to try on its own) and the templates they instantiate.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/scene_manager.h"

namespace engine {
class Engine;
class Templates;
}  // namespace engine

namespace game::scenes {

inline constexpr std::string_view kARSceneName = "AR";
inline constexpr std::string_view kPersistentSceneName = "Persistent";
inline constexpr std::string_view kLevelSceneName = "Level";
inline constexpr int kARSceneIndex = 0;
inline constexpr int kPersistentSceneIndex = 1;
inline constexpr int kLevelSceneIndex = 2;
inline constexpr std::string_view kGyroRigSceneName = "Gyro Rig";
inline constexpr int kGyroRigSceneIndex = 4;

std::vector<engine::SceneEntry> BuildList();
void RegisterTemplates(engine::Templates& templates);
// The game's meshes and sprites, in the engine's recipe registries, for a window to draw by name.
void RegisterGameLooks(engine::Engine& engine);

// All of the above on the engine: what a run needs before it loads scene 0.
void InstallGameScenes(engine::Engine& engine);

}  // namespace game::scenes

#include "game/scenes/build_list.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_recipes.h"
#include "engine/graphics/sprite_recipes.h"
#include "game/device/gyro_control.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/belt_template.h"
#include "game/scenes/device_scenes.h"
#include "game/scenes/game_meshes.h"
#include "game/scenes/game_screens_builder.h"
#include "game/scenes/game_sprites.h"
#include "game/scenes/game_ui_scene.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/menu_screens_builder.h"
#include "game/scenes/persistent_scene.h"
#include "game/scenes/placement_looks.h"
#include "game/scenes/player_object_template.h"
#include "game/scenes/prop_templates.h"

namespace game::scenes {

namespace {
// The rig on its own, with the decoration in front of it to look at as it turns, and the rig's
// readout on screen: this scene is there to try the gyroscope.
void BuildGyroRigScene(engine::Scene& scene) {
  // The window draws its table with the top at the origin when there is no belt. A calibrated
  // rig looks towards -z: it stands at eye height beyond the table's far end and looks across
  // it, the decor (laid out towards +z) turned round to face it, its boxes shrunk onto the table.
  engine::GameObject& stand = scene.CreateGameObject("Rig Stand");
  stand.transform().SetLocalPosition({0, 0.6f, 3.2f});
  BuildGyroRig(scene, &stand.transform());
  engine::GameObject& decor = scene.CreateGameObject("Ambient Decor");
  decor.transform().SetLocalPosition({0, 0, 3.2f});
  decor.transform().SetLocalEulerAngles({0, 180, 0});
  BuildAmbientDecor(scene, &decor.transform());
  if (engine::Transform* boxes = decor.transform().Find("Shuffled Props")) {
    boxes->SetLocalPosition({0, 0, 2.7f});
    boxes->SetLocalScale({0.3f, 0.3f, 0.3f});
  }
  for (engine::GameObject* root : scene.GetRootGameObjects()) {
    if (auto* control = root->GetComponentInChildren<GyroControl>()) control->showDebugDetailes = true;
    // Alone in its scene, the rig's camera is the one the window shows.
    if (auto* camera = root->GetComponentInChildren<engine::Camera>())
      camera->gameObject().tag = "MainCamera";
  }
}
}  // namespace

std::vector<engine::SceneEntry> BuildList() {
  return {
      {std::string(kARSceneName), BuildARScene},
      {std::string(kPersistentSceneName), BuildPersistentScene},
      {std::string(kLevelSceneName), BuildLevelScene},
      {std::string(kUISceneName), BuildGameUIScene},
      {std::string(kGyroRigSceneName), BuildGyroRigScene},
  };
}

void RegisterTemplates(engine::Templates& templates) {
  RegisterBeltTemplate(templates);
  RegisterPropTemplates(templates);
  RegisterBallTemplates(templates);
  RegisterPlayerObjectTemplate(templates);
  RegisterMenuTemplates(templates);
}

void RegisterGameLooks(engine::Engine& engine) {
  RegisterGameMeshes(engine.Module<engine::MeshRecipes>());
  RegisterGameSprites(engine.Module<engine::SpriteRecipes>());
  RegisterPlacementMeshes(engine.Module<engine::MeshRecipes>());
  RegisterPlacementSprites(engine.Module<engine::SpriteRecipes>());
}

void InstallGameScenes(engine::Engine& engine) {
  RegisterTemplates(engine.templates());
  RegisterGameLooks(engine);
  engine.scenes().SetBuildList(BuildList());
}

}  // namespace game::scenes

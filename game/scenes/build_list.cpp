#include "game/scenes/build_list.h"

#include <string>

#include "engine/core/engine.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/belt_template.h"
#include "game/scenes/device_scenes.h"
#include "game/scenes/game_screens_builder.h"
#include "game/scenes/game_ui_scene.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/persistent_scene.h"
#include "game/scenes/prop_templates.h"

namespace game::scenes {

namespace {
// The rig on its own, with the decoration in front of it to look at as it turns.
void BuildGyroRigScene(engine::Scene& scene) {
  BuildGyroRig(scene);
  BuildAmbientDecor(scene);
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
}

void InstallGameScenes(engine::Engine& engine) {
  RegisterTemplates(engine.templates());
  engine.scenes().SetBuildList(BuildList());
}

}  // namespace game::scenes

#include "game/scenes/ar_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/graphics/camera.h"
#include "game/ar/instantiate_template_on_wake.h"
#include "game/device/fps_capping.h"
#include "game/scenes/belt_template.h"

namespace game::scenes {

void BuildARScene(engine::Scene& scene) {
  // First in the scene, so the cap is set in the frame the game starts.
  scene.CreateGameObject("Frame Rate Cap").AddComponent<FPSCapping>();

  engine::GameObject& camera = scene.CreateGameObject("AR Camera");
  camera.tag = "MainCamera";
  camera.transform().SetPosition({0, 1.0f, -1.8f});
  camera.transform().LookAt({0, 0, 0});
  camera.AddComponent<engine::Camera>();

  // Placement moves this holder onto the detected surface; the belt rides along as its child.
  engine::GameObject& holder = scene.CreateGameObject("BeltHolder");
  holder.AddComponent<InstantiateTemplateOnWake>().ConveyorTemplate = std::string(kConveyorBelt);
}

}  // namespace game::scenes

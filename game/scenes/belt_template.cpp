#include "game/scenes/belt_template.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/conveyor_script.h"
#include "game/conveyor/out_of_play_watch.h"

namespace game::scenes {

namespace {

using engine::GameObject;
using engine::Vector3;

void BuildBelt(GameObject& root) {
  auto& manager = root.AddComponent<ConveyorBeltManager>();

  // The surface's local up axis is the belt's direction, so the surface lies tipped forward:
  // local y runs along the belt and local z is its thickness.
  GameObject& surface = GameObject::Create("BeltSurface", &root.transform());
  surface.tag = "BeltColliders";
  surface.transform().SetLocalPosition({0, -kBeltThickness / 2, 0});
  surface.transform().SetLocalEulerAngles({90, 0, 0});
  auto& renderer = surface.AddComponent<engine::MeshRenderer>("Belt");
  renderer.material().mainTexture = engine::kSlatsTexture;
  auto& surfaceCollider = surface.AddComponent<engine::BoxCollider>();
  surfaceCollider.SetSize({kBeltWidth, kBeltLength, kBeltThickness});
  surfaceCollider.SetFriction(0.0f);  // the belt drives the props; friction would only tip them over
  auto& conveyor = surface.AddComponent<ConveyorScript>();
  conveyor.conveyorOn = true;
  conveyor.conveyorDriveSpeed = kDriveSpeed;
  // Props glide upright: a tumbling prop would roll against the rails and its neighbours.
  conveyor.lockOrientationOfCollidingObjects = true;
  conveyor.conveyorBeltMaterialOffsetConstant = kTextureScroll;

  // Low rails along both edges keep props that tip over or knock each other on the belt.
  for (float side : {-1.0f, 1.0f}) {
    GameObject& rail = GameObject::Create(side < 0 ? "RailLeft" : "RailRight", &root.transform());
    rail.tag = "BeltColliders";
    rail.transform().SetLocalPosition({side * (kBeltWidth + kRailThickness) / 2, kRailHeight / 2, 0});
    auto& collider = rail.AddComponent<engine::BoxCollider>();
    collider.SetSize({kRailThickness, kRailHeight, kBeltLength});
    collider.SetFriction(0.0f);
  }

  GameObject& points = GameObject::Create("SpawnPoints", &root.transform());
  const float z = -kBeltLength / 2 + kSpawnInset;
  const float xs[] = {-kBeltWidth / 4, 0.0f, kBeltWidth / 4};
  for (int i = 0; i < 3; ++i) {
    GameObject& point = GameObject::Create("SpawnPoint" + std::to_string(i + 1), &points.transform());
    point.transform().SetLocalPosition({xs[i], kSpawnHeight, z});
    manager.GeneratePoints.emplace_back(point);
  }

  GameObject& riding = GameObject::Create("PropsOnBelt", &root.transform());
  manager.PropsOnBelt = engine::Handle<GameObject>(riding);

  GameObject& end = GameObject::Create("BeltEnd", &root.transform());
  end.tag = "BeltColliders";
  end.transform().SetLocalPosition({0, 0.25f, kBeltLength / 2 - kEndVolumeDepth / 2});
  auto& volume = end.AddComponent<engine::BoxCollider>();
  volume.SetSize({kBeltWidth, 0.5f, kEndVolumeDepth});
  volume.SetIsTrigger(true);
  end.AddComponent<CheckProp>();
  root.AddComponent<OutOfPlayWatch>();
}

}  // namespace

void RegisterBeltTemplate(engine::Templates& templates) {
  templates.Register({std::string(kConveyorBelt), BuildBelt});
}

}  // namespace game::scenes

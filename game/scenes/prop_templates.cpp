#include "game/scenes/prop_templates.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/conveyor/prop_body.h"
#include "game/conveyor/prop_rest_layout.h"

namespace game::scenes {

namespace {

using engine::GameObject;
using engine::Vector3;

GameObject& Child(GameObject& parent, std::string name, bool active, const char* mesh = nullptr) {
  GameObject& child = GameObject::Create(std::move(name), &parent.transform());
  if (mesh) child.AddComponent<engine::MeshRenderer>(mesh);
  child.SetActive(active);
  return child;
}

void Body(GameObject& prop, float mass) {
  prop.AddComponent<engine::Rigidbody>().SetMass(mass);
}

void Capsule(GameObject& prop, float radius, float height, int direction = 1) {
  auto& c = prop.AddComponent<engine::CapsuleCollider>();
  c.SetRadius(radius);
  c.SetHeight(height);
  c.SetDirection(direction);
}

void Box(GameObject& prop, Vector3 size) {
  prop.AddComponent<engine::BoxCollider>().SetSize(size);
}

// The last two children of every prop, and the record of its whole layout.
void SmashAndHitMarker(GameObject& prop) {
  Child(prop, "SmashEffect", false, "SmashBurst");
  Child(prop, "HitMarker", false, "HitMarker");
  prop.AddComponent<PropRestLayout>();
}

// A shard lies still inside the bottle until the shatter drops it: kinematic, its collider off.
void Shard(GameObject& bottle, int index, Vector3 offset) {
  GameObject& shard = Child(bottle, "Shard" + std::to_string(index), true, "GlassShard");
  shard.transform().SetLocalPosition(offset);
  shard.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
  auto& collider = shard.AddComponent<engine::MeshCollider>();
  collider.SetMesh({{0, 0, 0}, {0.03f, 0, 0}, {0, 0.06f, 0}, {0, 0, 0.03f}},
                   {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3});
  collider.SetConvex(true);
  collider.SetEnabled(false);
}

void BuildGlassBottle(GameObject& root) {
  Body(root, 0.4f);
  Capsule(root, 0.035f, 0.24f);
  const std::vector<Vector3> offsets = {
      {-0.02f, -0.08f, 0}, {0.02f, -0.08f, 0}, {0, 0, 0.02f}, {0, 0.08f, 0}};
  for (size_t i = 0; i < offsets.size(); ++i) Shard(root, static_cast<int>(i) + 1, offsets[i]);
  SmashAndHitMarker(root);
}

void BuildSodaCan(GameObject& root) {
  Body(root, 0.05f);
  Capsule(root, 0.033f, 0.12f);
  root.AddComponent<engine::MeshRenderer>("SodaCan");
  Child(root, "CrushedTop", false, "CrushedCanTop");
  Child(root, "CrushedBottom", false, "CrushedCanBottom");
  SmashAndHitMarker(root);
}

void BuildOilCan(GameObject& root) {
  Body(root, 0.3f);
  Box(root, {0.1f, 0.15f, 0.06f});
  root.AddComponent<engine::MeshRenderer>("OilCan");
  Child(root, "CrushedCan", false, "CrushedOilCan");
  Child(root, "Cap", false, "OilCanCap");
  SmashAndHitMarker(root);
}

// Plastic props: child 0 the intact model, child 1 the crushed one.
void BuildPlastic(GameObject& root, const char* intactMesh, bool boxCollider) {
  Body(root, 0.05f);
  if (boxCollider) {
    Box(root, {0.07f, 0.25f, 0.07f});
  } else {
    Capsule(root, 0.04f, 0.14f);
  }
  Child(root, "Intact", true, intactMesh);
  Child(root, "Crushed", false, "CrushedPlastic");
  SmashAndHitMarker(root);
}

void BuildFruit(GameObject& root, const char* mesh) {
  Body(root, 0.15f);
  root.AddComponent<engine::SphereCollider>().SetRadius(0.045f);
  root.AddComponent<engine::MeshRenderer>(mesh);
  SmashAndHitMarker(root);
}

void BuildRat(GameObject& root) {
  Body(root, 0.3f);
  Capsule(root, 0.04f, 0.2f, 2);
  root.AddComponent<engine::MeshRenderer>("Rat");
  SmashAndHitMarker(root);
}

}  // namespace

void RegisterPropTemplates(engine::Templates& templates) {
  templates.Register({std::string(kGlassBottle), BuildGlassBottle});
  templates.Register({std::string(kSodaCan), BuildSodaCan});
  templates.Register({std::string(kOilCan), BuildOilCan});
  templates.Register({std::string(kPETBottle), [](GameObject& r) { BuildPlastic(r, "PETBottle", true); }});
  templates.Register(
      {std::string(kAllergyBottle), [](GameObject& r) { BuildPlastic(r, "PillBottle", false); }});
  templates.Register({std::string(kGlassful), [](GameObject& r) { BuildPlastic(r, "PlasticCup", false); }});
  templates.Register({std::string(kApple), [](GameObject& r) { BuildFruit(r, "Apple"); }});
  templates.Register({std::string(kBanana), [](GameObject& r) { BuildFruit(r, "Banana"); }});
  templates.Register({std::string(kRat), BuildRat});
}

GameObject& PlaceWaitingProp(engine::Transform& stage, std::string_view templateName, std::string name,
                             std::string tag) {
  GameObject* prop = engine::Instantiate(templateName, stage.position(), stage.rotation(), &stage);
  if (!prop) prop = &GameObject::Create(name, &stage);  // the template error is logged
  prop->name = std::move(name);
  prop->tag = std::move(tag);
  FreezeProp(*prop);
  prop->SetActive(false);
  return *prop;
}

}  // namespace game::scenes

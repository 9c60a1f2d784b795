/*
 * Assembles the conveyor props in code, one builder per template name. Each builder puts a rigid
 * body and a collider on the root, draws the model on the root or in a child, and finishes with
 * SmashAndHitMarker, because child order matters. RegisterPropTemplates ties the builders to their
 * names, and PlaceWaitingProp later instantiates those names under a stage and leaves the result
 * frozen and inactive. The helpers share no state; they work only on the object passed in.
 */
#include "game/scenes/prop_templates.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/conveyor/prop_body.h"
#include "game/conveyor/prop_rest_layout.h"
#include "game/throwing/smash_burst_pop.h"
#include "game/throwing/smash_piece.h"

namespace game::scenes {

namespace {

using engine::GameObject;
using engine::Vector3;

// The child is parented as it is created, so the order of calls in a builder sets the child
// indices. A null mesh gives a child without a renderer.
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

// What a smash throws about: pieces in the prop's own colours, drawn as `mesh`.
struct Debris {
  // Builders fill these members by position, so their order must stay as it is. The fruit, for
  // example, passes only a palette and keeps the DebrisChip mesh, size 0.022 and speed 1.3.
  std::vector<engine::Color> palette;
  const char* mesh = "DebrisChip";
  float size = 0.022f;
  float speed = 1.3f;
};

// The last two children of every prop, and the record of its whole layout. The smash effect
// child pops its burst and throws the prop's debris each time a smash switches it on.
void SmashAndHitMarker(GameObject& prop, const Debris& debris) {
  // Child has already switched this object off before the components below are added, so
  // playOnAwake does not set off the debris while the prop is being built.
  GameObject& burst = Child(prop, "SmashEffect", false, "SmashBurst");
  burst.AddComponent<SmashBurstPop>();
  auto& pieces = burst.AddComponent<engine::ParticleSystem>();
  pieces.playOnAwake = true;
  pieces.duration = 0.78f;  // gone as the prop goes back to its pool
  pieces.count = 22;
  pieces.mesh = debris.mesh;
  pieces.palette = debris.palette;
  pieces.size = debris.size;
  pieces.speed = debris.speed;
  pieces.upward = 0.75f;
  pieces.gravity = 5.5f;
  pieces.spin = 540.0f;
  Child(prop, "HitMarker", false, "HitMarker");
  // Builders call this function last: a child added afterwards would follow the hit marker, and
  // the smash effect would no longer be second to last.
  prop.AddComponent<PropRestLayout>();
}

// A part a smash shows or sets loose: it fades before the prop goes back to its pool.
GameObject& Piece(GameObject& prop, std::string name, const char* mesh) {
  // Starts inactive, unlike a shard, which is active from the start and relies on its own collider
  // being off.
  GameObject& piece = Child(prop, std::move(name), false, mesh);
  piece.AddComponent<SmashPiece>();
  return piece;
}

using engine::Rgb;

// A shard lies still inside the bottle until the shatter drops it: kinematic, its collider off.
void Shard(GameObject& bottle, int index, Vector3 offset) {
  GameObject& shard = Child(bottle, "Shard" + std::to_string(index), true, "GlassShard");
  shard.AddComponent<SmashPiece>();  // hidden in the bottle until the shatter sets it loose
  shard.transform().SetLocalPosition(offset);
  shard.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
  auto& collider = shard.AddComponent<engine::MeshCollider>();
  // A small tetrahedron: four corners, 0.03 along x and z and 0.06 along y from the first, and
  // four triangles of three indices each.
  collider.SetMesh({{0, 0, 0}, {0.03f, 0, 0}, {0, 0.06f, 0}, {0, 0, 0.03f}},
                   {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3});
  collider.SetConvex(true);
  // The shard overlaps the bottle's own capsule, so an enabled collider here could touch it while
  // the bottle is still whole.
  collider.SetEnabled(false);
}

void BuildGlassBottle(GameObject& root) {
  Body(root, 0.4f);
  Capsule(root, 0.035f, 0.24f);
  root.AddComponent<engine::MeshRenderer>("GlassBottle");  // the whole bottle, until it shatters
  // Two shards sit side by side near the bottom, one in the middle and one near the top. They
  // become children 0 to 3, named Shard1 to Shard4, which puts the smash effect at 4 and the hit
  // marker at 5.
  const std::vector<Vector3> offsets = {
      {-0.02f, -0.08f, 0}, {0.02f, -0.08f, 0}, {0, 0, 0.02f}, {0, 0.08f, 0}};
  for (size_t i = 0; i < offsets.size(); ++i) Shard(root, static_cast<int>(i) + 1, offsets[i]);
  // The one prop that overrides all the debris defaults: its pieces are glass shards, larger and
  // faster than the usual chips.
  SmashAndHitMarker(root, {{Rgb(0.25f, 0.7f, 0.35f), Rgb(0.35f, 0.8f, 0.45f), Rgb(0.95f, 0.9f, 0.74f)},
                           "GlassShard",
                           0.03f,
                           1.5f});
}

void BuildSodaCan(GameObject& root) {
  Body(root, 0.05f);
  Capsule(root, 0.033f, 0.12f);
  root.AddComponent<engine::MeshRenderer>("SodaCan");
  // The intact can is drawn by the root, so the crushed halves are children 0 and 1, ahead of the
  // smash effect at 2 and the hit marker at 3.
  Piece(root, "CrushedTop", "CrushedCanTop");
  Piece(root, "CrushedBottom", "CrushedCanBottom");
  SmashAndHitMarker(root, {{Rgb(0.86f, 0.1f, 0.12f), Rgb(0.82f, 0.84f, 0.88f), Rgb(0.96f, 0.96f, 0.96f)}});
}

void BuildOilCan(GameObject& root) {
  Body(root, 0.3f);
  Box(root, {0.1f, 0.15f, 0.06f});
  root.AddComponent<engine::MeshRenderer>("OilCan");
  Piece(root, "CrushedCan", "CrushedOilCan");
  Piece(root, "Cap", "OilCanCap");
  SmashAndHitMarker(root, {{Rgb(0.62f, 0.65f, 0.69f), Rgb(0.8f, 0.82f, 0.85f), Rgb(0.07f, 0.08f, 0.12f)}});
}

// Plastic props: child 0 the intact model, child 1 the crushed one.
void BuildPlastic(GameObject& root, const char* intactMesh, bool boxCollider, const Debris& debris) {
  Body(root, 0.05f);
  // Only the PET bottle asks for the box, which is 0.25 tall; the pill bottle and the cup share
  // the shorter capsule.
  if (boxCollider) {
    Box(root, {0.07f, 0.25f, 0.07f});
  } else {
    Capsule(root, 0.04f, 0.14f);
  }
  // The root has no renderer here, so the intact model can be hidden by itself while the root and
  // its smash effect stay active.
  Child(root, "Intact", true, intactMesh);
  Piece(root, "Crushed", "CrushedPlastic");
  SmashAndHitMarker(root, debris);
}

// Fruit has no model pieces to break into, so the smash effect is child 0 and the hit marker child
// 1.
void BuildFruit(GameObject& root, const char* mesh, const Debris& debris) {
  Body(root, 0.15f);
  root.AddComponent<engine::SphereCollider>().SetRadius(0.045f);
  root.AddComponent<engine::MeshRenderer>(mesh);
  SmashAndHitMarker(root, debris);
}

void BuildRat(GameObject& root) {
  Body(root, 0.3f);
  // The rat is the one prop whose capsule does not use the default direction.
  Capsule(root, 0.04f, 0.2f, 2);
  root.AddComponent<engine::MeshRenderer>("Rat");
  SmashAndHitMarker(root, {{Rgb(0.5f, 0.47f, 0.46f), Rgb(0.95f, 0.62f, 0.66f)}});
}

}  // namespace

void RegisterPropTemplates(engine::Templates& templates) {
  templates.Register({std::string(kGlassBottle), BuildGlassBottle});
  templates.Register({std::string(kSodaCan), BuildSodaCan});
  templates.Register({std::string(kOilCan), BuildOilCan});
  // The lambda fixes the mesh, collider choice and palette, so that the three plastic props can
  // share one builder; the fruits below do the same.
  templates.Register({std::string(kPETBottle), [](GameObject& r) {
                        BuildPlastic(
                            r, "PETBottle", true,
                            {{Rgb(0.75f, 0.9f, 1.0f), Rgb(0.1f, 0.42f, 0.88f), Rgb(0.05f, 0.32f, 0.85f)}});
                      }});
  templates.Register({std::string(kAllergyBottle), [](GameObject& r) {
                        BuildPlastic(
                            r, "PillBottle", false,
                            {{Rgb(0.75f, 0.9f, 1.0f), Rgb(0.97f, 0.97f, 0.95f), Rgb(0.9f, 0.12f, 0.16f)}});
                      }});
  templates.Register({std::string(kGlassful), [](GameObject& r) {
                        BuildPlastic(
                            r, "PlasticCup", false,
                            {{Rgb(0.88f, 0.94f, 1.0f), Rgb(0.9f, 0.25f, 0.35f), Rgb(0.9f, 0.15f, 0.2f)}});
                      }});
  templates.Register({std::string(kApple), [](GameObject& r) {
                        BuildFruit(r, "Apple", {{Rgb(0.78f, 0.08f, 0.1f), Rgb(0.98f, 0.92f, 0.7f)}});
                      }});
  templates.Register({std::string(kBanana), [](GameObject& r) {
                        BuildFruit(r, "Banana", {{Rgb(0.98f, 0.84f, 0.18f), Rgb(0.98f, 0.95f, 0.8f)}});
                      }});
  templates.Register({std::string(kRat), BuildRat});
}

GameObject& PlaceWaitingProp(engine::Transform& stage, std::string_view templateName, std::string name,
                             std::string tag) {
  GameObject* prop = engine::Instantiate(templateName, stage.position(), stage.rotation(), &stage);
  // A bare object stands in for a failed template, so the caller still gets a valid reference. The
  // name is copied here because the next line moves from it.
  if (!prop) prop = &GameObject::Create(name, &stage);  // the template error is logged
  prop->name = std::move(name);
  prop->tag = std::move(tag);
  FreezeProp(*prop);
  prop->SetActive(false);
  return *prop;
}

}  // namespace game::scenes

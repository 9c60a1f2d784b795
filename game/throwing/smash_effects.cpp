/*
 * Switches a prop between whole and smashed by toggling its body, colliders, renderer and
 * children. PerformSmashEffect chooses among the glass, can and plastic effects, while the fruit
 * functions are separate entry points that share DropPieces. RestoreSmashedProp is the way back,
 * used before a prop returns to its pool. They all rely on the order of the children: the last two
 * are markers, so loops over the pieces stop at childCount() - 3.
 */
#include "game/throwing/smash_effects.h"

#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/conveyor/prop_rest_layout.h"
#include "game/session/sound_manager.h"

namespace game {

namespace {

// A kinematic body is no longer moved by gravity or collisions, so the prop does not fall along
// with its pieces.
void MakeKinematic(engine::GameObject& prop) {
  if (auto* rb = prop.GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(true);
}

template <class C>
void DisableOwn(engine::GameObject& prop) {
  if (auto* c = prop.GetComponent<C>()) c->SetEnabled(false);
}

// An index out of range is ignored, so a prop with too few children is harmless: with one child
// the smash marker's index is 1 - 2 = -1 and nothing is switched.
void ActivateChild(engine::GameObject& prop, int index, bool on = true) {
  engine::Transform& t = prop.transform();
  if (index >= 0 && index < t.childCount()) t.GetChild(index).gameObject().SetActive(on);
}

void ActivateSmashMarker(engine::GameObject& prop) {
  ActivateChild(prop, prop.transform().childCount() - 2);
}

SoundManager* Sounds() {
  return SoundManager::Instance;
}

}  // namespace

void GlassShatter(engine::GameObject& prop) {
  MakeKinematic(prop);
  DisableOwn<engine::CapsuleCollider>(prop);
  DisableOwn<engine::MeshRenderer>(prop);  // only the falling shards are left to see
  engine::Transform& t = prop.transform();
  // With six children the shards are 0 to 3, and 4 and 5 are the markers; with fewer than three
  // children the loop does not run.
  for (int i = 0; i <= t.childCount() - 3; ++i) {
    engine::GameObject& shard = t.GetChild(i).gameObject();
    if (auto* rb = shard.GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(false);
    if (auto* mesh = shard.GetComponent<engine::MeshCollider>()) mesh->SetEnabled(true);
  }
  ActivateSmashMarker(prop);
  if (auto* s = Sounds()) s->PlayRandomGlassSound();
}

void SodaCanCrush(engine::GameObject& prop) {
  MakeKinematic(prop);
  DisableOwn<engine::CapsuleCollider>(prop);
  DisableOwn<engine::MeshRenderer>(prop);
  ActivateChild(prop, 0);
  ActivateChild(prop, 1);
  ActivateSmashMarker(prop);
  if (auto* s = Sounds()) s->PlaySmashCanSound();
}

void OilCanCrush(engine::GameObject& prop) {
  MakeKinematic(prop);
  // Asking for the base Collider makes this work whatever shape the can's collider has.
  DisableOwn<engine::Collider>(prop);
  DisableOwn<engine::MeshRenderer>(prop);
  ActivateChild(prop, 0);
  ActivateSmashMarker(prop);
  if (auto* s = Sounds()) s->PlaySmashCanSound();
}

// Swaps child 0 for child 1 and, unlike the can effects, leaves the prop's own renderer on.
// `boxColliderRule` matters only for a prop without a capsule: true disables its box, false leaves
// it enabled.
void PlasticCrush(engine::GameObject& prop, bool boxColliderRule) {
  MakeKinematic(prop);
  if (auto* capsule = prop.GetComponent<engine::CapsuleCollider>())
    capsule->SetEnabled(false);
  else if (boxColliderRule)
    DisableOwn<engine::BoxCollider>(prop);
  ActivateChild(prop, 0, false);
  ActivateChild(prop, 1);
  ActivateSmashMarker(prop);
  if (auto* s = Sounds()) s->PlaySmashCanSound();
}

void PerformSmashEffect(engine::GameObject& prop, SmashEffect effect, bool boxColliderRule) {
  switch (effect) {
    case SmashEffect::GlassShatter:
      GlassShatter(prop);
      break;
    case SmashEffect::SodaCanCrush:
      SodaCanCrush(prop);
      break;
    case SmashEffect::OilCanCrush:
      OilCanCrush(prop);
      break;
    case SmashEffect::PlasticCrush:
      PlasticCrush(prop, boxColliderRule);
      break;
    case SmashEffect::None:
      break;
  }
}

// The effects disable different collider types and keep no record of which, so every collider on
// the prop is enabled again. Putting the pieces back is left to PropRestLayout; a prop without one
// gets only its body, colliders and renderer restored.
void RestoreSmashedProp(engine::GameObject& prop) {
  if (auto* rb = prop.GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(false);
  for (auto* collider : prop.GetComponents<engine::Collider>()) collider->SetEnabled(true);
  if (auto* renderer = prop.GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(true);
  if (auto* layout = prop.GetComponent<PropRestLayout>()) layout->Reassemble();
}

// ---- fruit falls apart: its pieces (every child but the last two) drop under gravity ----

namespace {

// Reports whether the prop had such a collider, so that a caller can fall back to another type.
template <class C>
bool DisableOwnIfAny(engine::GameObject& prop) {
  auto* collider = prop.GetComponent<C>();
  if (!collider) return false;
  collider->SetEnabled(false);
  return true;
}

template <class C>
void EnableOn(engine::GameObject& piece) {
  if (auto* collider = piece.GetComponent<C>()) collider->SetEnabled(true);
}

// The template arguments are the collider types a piece may carry. The fold expression tries each
// of them on each piece and skips those it lacks. The prop's own body and renderer are not touched
// here.
template <class... Colliders>
void DropPieces(engine::GameObject& prop) {
  engine::Transform& t = prop.transform();
  for (int i = 0; i <= t.childCount() - 3; ++i) {
    engine::GameObject& piece = t.GetChild(i).gameObject();
    if (auto* rb = piece.GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(false);
    (EnableOn<Colliders>(piece), ...);
  }
  if (t.childCount() >= 2) t.GetChild(t.childCount() - 2).gameObject().SetActive(true);
  if (Sounds()) Sounds()->PlaySmashCanSound();
}

}  // namespace

void WatermelonFallApart(engine::GameObject& prop) {
  if (!DisableOwnIfAny<engine::SphereCollider>(prop)) DisableOwnIfAny<engine::BoxCollider>(prop);
  DropPieces<engine::MeshCollider>(prop);
}

void PineappleFallApart(engine::GameObject& prop) {
  if (!DisableOwnIfAny<engine::CapsuleCollider>(prop)) DisableOwnIfAny<engine::BoxCollider>(prop);
  DropPieces<engine::MeshCollider>(prop);
}

void FruitsFallApart(engine::GameObject& prop) {
  DisableOwnIfAny<engine::BoxCollider>(prop);
  // The pieces of mixed fruit may differ in collider type, so three types are tried on each.
  DropPieces<engine::MeshCollider, engine::SphereCollider, engine::CapsuleCollider>(prop);
}

}  // namespace game

/*
 * Switches a prop between its whole and its smashed look by toggling bodies, colliders, renderers
 * and children. PerformSmashEffect picks the effect; each one makes the prop's own body kinematic,
 * takes its collider out of play, shows pieces and marker, and plays a sound. Nothing here is
 * timed: the caller decides when RestoreSmashedProp runs.
 */
#include "game/throwing/smash_effects.h"

#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/conveyor/prop_rest_layout.h"
#include "game/session/sound_manager.h"

namespace game {

namespace {

// A kinematic body is not moved by gravity or impacts, so the smashed prop does not fall away from
// its pieces.
void MakeKinematic(engine::GameObject& prop) {
  if (auto* rb = prop.GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(true);
}

template <class C>
void DisableOwn(engine::GameObject& prop) {
  if (auto* c = prop.GetComponent<C>()) c->SetEnabled(false);
}

void ActivateChild(engine::GameObject& prop, int index, bool on = true) {
  engine::Transform& t = prop.transform();
  // An index outside the children is ignored: a prop with one child makes ActivateSmashMarker ask
  // for -1, and nothing happens.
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
  engine::Transform& t = prop.transform();
  // With 7 children this visits 0 to 4 and leaves the markers at 5 and 6; with fewer than three it
  // visits none.
  for (int i = 0; i <= t.childCount() - 3; ++i) {
    engine::GameObject& shard = t.GetChild(i).gameObject();
    // SmashPiece takes a body that is no longer kinematic as set loose, and counts its fade from
    // then.
    if (auto* rb = shard.GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(false);
    if (auto* mesh = shard.GetComponent<engine::MeshCollider>()) mesh->SetEnabled(true);
  }
  ActivateSmashMarker(prop);
  if (auto* s = Sounds()) s->PlayRandomGlassSound();
}

void SodaCanCrush(engine::GameObject& prop) {
  MakeKinematic(prop);
  DisableOwn<engine::CapsuleCollider>(prop);
  // The whole can is drawn by the prop's own renderer, which has to go before the crushed pieces
  // can stand in for it.
  DisableOwn<engine::MeshRenderer>(prop);
  ActivateChild(prop, 0);
  ActivateChild(prop, 1);
  ActivateSmashMarker(prop);
  if (auto* s = Sounds()) s->PlaySmashCanSound();
}

void OilCanCrush(engine::GameObject& prop) {
  MakeKinematic(prop);
  // Asked for by base type, so the collider's shape does not matter here.
  DisableOwn<engine::Collider>(prop);
  DisableOwn<engine::MeshRenderer>(prop);
  ActivateChild(prop, 0);
  ActivateSmashMarker(prop);
  if (auto* s = Sounds()) s->PlaySmashCanSound();
}

void PlasticCrush(engine::GameObject& prop, bool boxColliderRule) {
  MakeKinematic(prop);
  // A box collider is considered only when there is no capsule, and stays on unless
  // boxColliderRule is set.
  if (auto* capsule = prop.GetComponent<engine::CapsuleCollider>())
    capsule->SetEnabled(false);
  else if (boxColliderRule)
    DisableOwn<engine::BoxCollider>(prop);
  // Child 0 gives way to child 1 here, and the prop's own renderer is left alone, unlike with the
  // cans.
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

void RestoreSmashedProp(engine::GameObject& prop) {
  if (auto* rb = prop.GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(false);
  // All colliders come back on, whichever effect ran, so the caller need not remember it; one
  // disabled for another reason is enabled too.
  for (auto* collider : prop.GetComponents<engine::Collider>()) collider->SetEnabled(true);
  if (auto* renderer = prop.GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(true);
  if (auto* layout = prop.GetComponent<PropRestLayout>()) layout->Reassemble();
}

}  // namespace game

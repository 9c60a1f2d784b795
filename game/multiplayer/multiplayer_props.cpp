// The network session's props: their network IDs, the prop-pool actions every peer runs when the
// master spawns a prop or a hit returns one, and the nine smash effects, the same on every peer
// whoever threw the ball.
#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/prop_body.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/smash_session_controller.h"
#include "game/session/sound_manager.h"
#include "game/throwing/smash_effects.h"

namespace game {

// ---- network IDs ----

int NetworkIdOf(const engine::GameObject& object) {
  // Zero means the object has no network view, so callers can tell an unnumbered object from a
  // numbered one.
  const platform::NetworkView* view = object.GetComponent<platform::NetworkView>();
  return view ? view->viewID : 0;
}

// Hands out IDs in list order, starting at kFirstPropViewId. Remote calls name a prop by this
// number alone, so peers must pass the same props in the same order. An empty handle uses up no
// number: with the second of three handles empty, the first gets kFirstPropViewId and the third
// kFirstPropViewId + 1.
void GiveNetworkViews(const std::vector<engine::Handle<engine::GameObject>>& props) {
  int next = kFirstPropViewId;
  for (const auto& handle : props) {
    engine::GameObject* prop = handle.get();
    if (!prop) continue;
    // The last scene ID is still handed out. After that the loop goes on instead of stopping, so
    // each remaining live prop gets its own error line.
    if (next > kLastSceneViewId) {
      engine::Log::Error("Prop " + prop->name + " gets no network ID: the scene's IDs are used up");
      continue;
    }
    // An existing view is reused and renumbered, so calling this again on the same props adds no
    // second view.
    platform::NetworkView* view = prop->GetComponent<platform::NetworkView>();
    if (!view) view = &prop->AddComponent<platform::NetworkView>();
    view->viewID = next++;
    if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->RegisterNetworkedProp(*view);
  }
}

// Needs client_ to exist and the view to carry its final viewID, because that number becomes the
// key under which FindProp looks.
void MultiplayerConnect::RegisterNetworkedProp(platform::NetworkView& view) {
  // Entries whose view is gone are dropped first, so the map doesn't keep growing as props are
  // destroyed and new ones registered.
  std::erase_if(propViews_, [](const auto& entry) { return !entry.second; });
  client_->RegisterView(view);
  // Assignment, not insertion: a prop registered under an ID already in the map replaces the
  // earlier one.
  propViews_[view.viewID] = engine::Handle<platform::NetworkView>(&view);
}

engine::GameObject* MultiplayerConnect::FindProp(int networkID) const {
  auto it = propViews_.find(networkID);
  if (it == propViews_.end()) return nullptr;
  platform::NetworkView* view = it->second.get();
  // A view renumbered since it was registered leaves an entry under its old ID. Comparing the IDs
  // keeps that entry from returning the wrong prop.
  if (!view || view->viewID != networkID) return nullptr;
  engine::GameObject& prop = view->gameObject();
  return prop.IsBeingDestroyed() ? nullptr : &prop;
}

// ---- prop pools ----

namespace {

// Null without a spawner, or when the spawner has no such list. Callers check for that before
// using the result.
PropList* Pool(bool isTarget) {
  PlaceTrashOnBelt* spawner = PlaceTrashOnBelt::Instance;
  if (!spawner) return nullptr;
  return (isTarget ? spawner->Targets : spawner->NonTargets).get();
}

// Doesn't stop at the first match: each prop in the list with this name is activated. The result
// tells the caller whether to try the other pool.
bool ActivateNamed(PropList* list, const std::string& objectName) {
  bool any = false;
  if (!list) return false;
  for (const auto& handle : *list)
    if (engine::GameObject* prop = handle.get(); prop && prop->name == objectName) {
      prop->SetActive(true);
      any = true;
    }
  return any;
}

engine::Transform* PropsOnBelt() {
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  engine::GameObject* container = belt ? belt->PropsOnBelt.get() : nullptr;
  return container ? &container->transform() : nullptr;
}

}  // namespace

void MultiplayerConnect::SetDefaultPropActions() {
  // The three lambdas capture this, so they must not be called after the component is gone.
  onChangePropParentAndEnable = [this](int networkID, const std::string& objectName) {
    ChangePropParentAndEnableOnThisPeer(networkID, objectName);
  };
  onUnfreezeConstraints = [this](int networkID) { UnfreezeConstraintsOnThisPeer(networkID); };
  onMoveObjectAway = [this](int networkID, bool isTarget) { MoveObjectAwayOnThisPeer(networkID, isTarget); };
}

void MultiplayerConnect::ChangePropParentAndEnableOnThisPeer(int networkID, const std::string& objectName) {
  // The call carries no target flag, so the non-targets are searched first and the targets only if
  // no name matched there.
  if (!ActivateNamed(Pool(false), objectName)) ActivateNamed(Pool(true), objectName);
  engine::GameObject* prop = FindProp(networkID);
  engine::Transform* belt = PropsOnBelt();
  if (!prop || !belt) {
    engine::Log::Error("ARScene missing");
    return;
  }
  // With false the prop keeps its local position, rotation and scale, now read relative to the
  // belt, so it moves in the world. SetPropPositionRPC then sets the local position.
  prop->transform().SetParent(belt, /*worldPositionStays=*/false);
}

void MultiplayerConnect::SetPropPositionRPC(int networkID, engine::Vector3 localPosition) {
  engine::GameObject* prop = FindProp(networkID);
  engine::Transform* belt = PropsOnBelt();
  // The position is relative to the belt's container, so it only makes sense once the parent
  // change has run. Under another parent the same numbers would put the prop somewhere else.
  if (!prop || !belt || prop->transform().parent() != belt) {
    engine::Log::Warning("MultiplayerConnect: prop " + std::to_string(networkID) +
                         " is not on the belt; its position is left as it is");
    return;
  }
  prop->transform().SetLocalPosition(localPosition);
}

void MultiplayerConnect::UnfreezeConstraintsOnThisPeer(int networkID) {
  if (engine::GameObject* prop = FindProp(networkID)) UnfreezeProp(*prop);
}

// Takes the prop out of its pool but leaves the object itself alone. A prop that isn't listed is
// no error, so a repeated call does nothing.
void MultiplayerConnect::RemoveObjectFromListRPC(bool isTarget, int networkID) {
  engine::GameObject* prop = FindProp(networkID);
  PropList* list = Pool(isTarget);
  if (!prop || !list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](const auto& h) { return h.get() == prop; });
  if (it != list->end()) list->erase(it);
}

// The return to the pool, as the single-player return does it, into the current stage's pool.
void MultiplayerConnect::MoveObjectAwayOnThisPeer(int networkID, bool isTarget) {
  engine::GameObject* prop = FindProp(networkID);
  if (!prop) return;
  if (SmashSessionController* session = SmashSessionController::Instance)
    for (const auto& stage : session->SmashStages)
      if (stage && stage->Type == session->CurrentSmashStageType)
        if (auto* manager = stage->GetComponent<ScenePropManager>()) manager->Adopt(*prop);
  engine::Transform& t = prop->transform();
  // Hides the pieces and leaves the last two children as they are: with 5 children, indices 0 to 2
  // are hidden. With 2 or fewer the bound is negative and the loop doesn't run.
  for (int i = 0; i <= t.childCount() - 3; ++i) t.GetChild(i).gameObject().SetActive(false);
  RestoreSmashedProp(*prop);
  FreezeProp(*prop);
  prop->SetActive(false);
  PropList* list = Pool(isTarget);
  // Checked only now, so that without a pool the prop is still restored, frozen and hidden.
  if (!list) return;
  // Two players may both have hit it: it goes back once.
  const bool listed = std::any_of(list->begin(), list->end(), [&](const auto& h) { return h.get() == prop; });
  if (!listed) list->push_back(engine::Handle<engine::GameObject>(prop));
}

// ---- smash effects ----

namespace {

// Returns whether the prop has a collider of this type, even one already disabled, so that callers
// can fall back to another type.
template <class C>
bool DisableOwn(engine::GameObject& prop) {
  auto* collider = prop.GetComponent<C>();
  if (!collider) return false;
  collider->SetEnabled(false);
  return true;
}

template <class C>
void EnableOn(engine::GameObject& piece) {
  if (auto* collider = piece.GetComponent<C>()) collider->SetEnabled(true);
}

// Fruit falls apart: every piece but the last two children drops under gravity.
template <class... Colliders>
void DropPieces(engine::GameObject& prop) {
  engine::Transform& t = prop.transform();
  // With 5 children, pieces 0 to 2 fall, index 3 is switched on below and index 4 is left alone.
  // MoveObjectAwayOnThisPeer uses the same bound to hide the pieces again, so keep the two in
  // step.
  for (int i = 0; i <= t.childCount() - 3; ++i) {
    engine::GameObject& piece = t.GetChild(i).gameObject();
    if (auto* rb = piece.GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(false);
    (EnableOn<Colliders>(piece), ...);
  }
  if (t.childCount() >= 2) t.GetChild(t.childCount() - 2).gameObject().SetActive(true);
  if (SoundManager::Instance) SoundManager::Instance->PlaySmashCanSound();
}

}  // namespace

// Null for an unknown or dying prop, which makes each smash handler skip its effect. A prop
// without a rigidbody is still returned.
engine::GameObject* MultiplayerConnect::SmashTarget(int networkID) const {
  engine::GameObject* prop = FindProp(networkID);
  if (!prop) return nullptr;
  if (auto* rb = prop->GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(true);
  return prop;
}

void MultiplayerConnect::ShowGlassSmash(int networkID) {
  if (engine::GameObject* prop = SmashTarget(networkID)) GlassShatter(*prop);
}

void MultiplayerConnect::ShowSodaCanSmash(int networkID) {
  if (engine::GameObject* prop = SmashTarget(networkID)) SodaCanCrush(*prop);
}

void MultiplayerConnect::ShowOilCanSmash(int networkID) {
  if (engine::GameObject* prop = SmashTarget(networkID)) OilCanCrush(*prop);
}

void MultiplayerConnect::ShowAllergySmash(int networkID) {
  if (engine::GameObject* prop = SmashTarget(networkID)) PlasticCrush(*prop, /*boxColliderRule=*/false);
}

void MultiplayerConnect::ShowGlassfullSmash(int networkID) {
  if (engine::GameObject* prop = SmashTarget(networkID)) PlasticCrush(*prop, /*boxColliderRule=*/false);
}

void MultiplayerConnect::ShowPETSmash(int networkID) {
  if (engine::GameObject* prop = SmashTarget(networkID)) PlasticCrush(*prop, /*boxColliderRule=*/true);
}

void MultiplayerConnect::ShowWatermelonSmash(int networkID) {
  engine::GameObject* prop = SmashTarget(networkID);
  if (!prop) return;
  // The box collider is tried only when there is no sphere collider, so at most one of the two is
  // disabled.
  if (!DisableOwn<engine::SphereCollider>(*prop)) DisableOwn<engine::BoxCollider>(*prop);
  DropPieces<engine::MeshCollider>(*prop);
}

void MultiplayerConnect::ShowPineappleSmash(int networkID) {
  engine::GameObject* prop = SmashTarget(networkID);
  if (!prop) return;
  if (!DisableOwn<engine::CapsuleCollider>(*prop)) DisableOwn<engine::BoxCollider>(*prop);
  DropPieces<engine::MeshCollider>(*prop);
}

void MultiplayerConnect::ShowFuitsSmash(int networkID) {
  engine::GameObject* prop = SmashTarget(networkID);
  if (!prop) return;
  // No fallback here: a prop without a box collider still falls apart. Its pieces may have any of
  // three collider types, and a type that a piece lacks is skipped.
  DisableOwn<engine::BoxCollider>(*prop);
  DropPieces<engine::MeshCollider, engine::SphereCollider, engine::CapsuleCollider>(*prop);
}

}  // namespace game

// The props of a room game: network IDs, the spawn's three steps on every peer and the return of
// a prop to its pool.
#include "game/multiplayer/prop_sync.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/prop_body.h"
#include "game/conveyor/prop_spawns.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/multiplayer/network_ids.h"
#include "game/session/smash_session_controller.h"
#include "game/throwing/smash_effects.h"

namespace game {

// ---- network IDs ----

int NetworkIdOf(const engine::GameObject& object) {
  const platform::NetworkView* view = object.GetComponent<platform::NetworkView>();
  return view ? view->viewID : 0;
}

void GiveNetworkViews(const std::vector<engine::Handle<engine::GameObject>>& props) {
  int next = kFirstPropViewId;
  for (const auto& handle : props) {
    engine::GameObject* prop = handle.get();
    if (!prop) continue;
    if (next > kLastSceneViewId) {
      engine::Log::Error("Prop " + prop->name + " gets no network ID: the scene's IDs are used up");
      continue;
    }
    platform::NetworkView* view = prop->GetComponent<platform::NetworkView>();
    if (!view) view = &prop->AddComponent<platform::NetworkView>();
    view->viewID = next++;
    if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->props().RegisterNetworkedProp(*view);
  }
}

void PropSync::RegisterNetworkedProp(platform::NetworkView& view) {
  std::erase_if(propViews_, [](const auto& entry) { return !entry.second; });
  if (platform::RoomClient* client = net_.client()) client->RegisterView(view);
  propViews_[view.viewID] = engine::Handle<platform::NetworkView>(&view);
}

engine::GameObject* PropSync::FindProp(int networkID) const {
  auto it = propViews_.find(networkID);
  if (it == propViews_.end()) return nullptr;
  platform::NetworkView* view = it->second.get();
  if (!view || view->viewID != networkID) return nullptr;
  engine::GameObject& prop = view->gameObject();
  return prop.IsBeingDestroyed() ? nullptr : &prop;
}

// ---- prop pools ----

namespace {

PropList* Pool(bool isTarget) {
  PlaceTrashOnBelt* spawner = PlaceTrashOnBelt::Instance;
  if (!spawner) return nullptr;
  return (isTarget ? spawner->Targets : spawner->NonTargets).get();
}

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

void PropSync::SpawnOnEveryPeer(engine::GameObject& prop, engine::Vector3 at, bool isTarget) {
  // The stage's spawn steps go on until the game scene goes, a few frames after the game over,
  // which the others have had first: they would refuse the spawn's calls.
  if (!net_.IsInGame()) {
    engine::Log::Debug("MultiplayerConnect: the game is over; " + prop.name + " is not spawned");
    return;
  }
  const int networkID = NetworkIdOf(prop);
  if (networkID == 0) {
    engine::Log::Error("Prop " + prop.name + " has no network view; not spawned in the room");
    return;
  }
  net_.Send<calls::ChangePropParentAndEnableRPC>(networkID, prop.name);
  prop.transform().SetPosition(at);
  net_.Send<calls::SetPropPositionRPC>(networkID, prop.transform().localPosition());
  net_.Send<calls::UnfreezeConstraintsRPC>(networkID);
  net_.Send<calls::RemoveObjectFromListRPC>(isTarget, networkID);
}

void PropSync::ChangePropParentAndEnable(int networkID, const std::string& objectName) {
  if (!ActivateNamed(Pool(false), objectName)) ActivateNamed(Pool(true), objectName);
  engine::GameObject* prop = FindProp(networkID);
  engine::Transform* belt = PropsOnBelt();
  if (!prop || !belt) {
    engine::Log::Error("ARScene missing");
    return;
  }
  // The stages share prop names ("soda_can (1)" waits in every stage), and returns carry props
  // from one stage's pool into another's: the name can switch on another prop of the pools while
  // the spawned one would ride switched off, reaching no end and taking no hit, never to come back.
  prop->SetActive(true);
  prop->transform().SetParent(belt, /*worldPositionStays=*/false);
  CountSpawn(*prop);
}

void PropSync::SetPropPosition(int networkID, engine::Vector3 localPosition) {
  engine::GameObject* prop = FindProp(networkID);
  engine::Transform* belt = PropsOnBelt();
  if (!prop || !belt || prop->transform().parent() != belt) {
    engine::Log::Warning("MultiplayerConnect: prop " + std::to_string(networkID) +
                         " is not on the belt; its position is left as it is");
    return;
  }
  prop->transform().SetLocalPosition(localPosition);
}

void PropSync::UnfreezeConstraints(int networkID) {
  if (engine::GameObject* prop = FindProp(networkID)) UnfreezeProp(*prop);
}

// A riding prop waits in no pool. Returns judge the pool each their own way (a hit by the prop's
// kind, the belt's end by the stage), so one ride's two returns can list it in both: left in the
// other one, the spawner would draw it while it rides and skip that spawn, again and again.
void PropSync::RemoveFromPool(bool isTarget, int networkID) {
  engine::GameObject* prop = FindProp(networkID);
  if (!prop) return;
  for (PropList* list : {Pool(isTarget), Pool(!isTarget)})
    if (list) std::erase_if(*list, [&](const auto& h) { return h.get() == prop; });
}

// The return to the pool, as the single-player return does it, into the current stage's pool.
void PropSync::MoveObjectAway(int networkID, bool isTarget) {
  engine::GameObject* prop = FindProp(networkID);
  if (!prop) return;
  if (SmashSessionController* session = SmashSessionController::Instance)
    for (const auto& stage : session->SmashStages)
      if (stage && stage->Type == session->CurrentSmashStageType)
        if (auto* manager = stage->GetComponent<ScenePropManager>()) manager->Adopt(*prop);
  engine::Transform& t = prop->transform();
  for (int i = 0; i <= t.childCount() - 3; ++i) t.GetChild(i).gameObject().SetActive(false);
  RestoreSmashedProp(*prop);
  FreezeProp(*prop);
  prop->SetActive(false);
  PropList* list = Pool(isTarget);
  if (!list) return;
  // Two players may both have hit it: it goes back once.
  const bool listed = std::any_of(list->begin(), list->end(), [&](const auto& h) { return h.get() == prop; });
  if (!listed) list->push_back(engine::Handle<engine::GameObject>(prop));
}

void PropSync::StartMoveObjectAwayWithDelay(int networkID, bool isTarget) {
  engine::GameObject* prop = FindProp(networkID);
  net_.StartRoutine(MoveObjectAwayAfter(networkID, isTarget, prop ? SpawnCountOf(*prop) : 0));
}

engine::Routine PropSync::MoveObjectAwayAfter(int networkID, bool isTarget, int spawnsAtHit) {
  co_await engine::WaitForSeconds(MultiplayerConnect::kMoveObjectAwayDelay);
  // A game over in between took the props away.
  if (!net_.IsInGame()) co_return;
  // Another return took it back meanwhile (a second hit, or the belt's end) and the master has
  // spawned it again: this return is for a ride that is over.
  if (engine::GameObject* prop = FindProp(networkID); prop && SpawnCountOf(*prop) != spawnsAtHit) {
    engine::Log::Info("MultiplayerConnect: prop " + std::to_string(networkID) +
                      " was spawned again since its hit; its late return is dropped");
    co_return;
  }
  net_.Send<calls::MoveObjectAwayRPC>(networkID, isTarget);
}

template <class Take>
void PropSync::ReturnFromBelt(Take take, const char* why) {
  engine::Transform* belt = PropsOnBelt();
  SmashSessionController* session = SmashSessionController::Instance;
  if (!belt || !session || !net_.IsInGame()) return;
  std::vector<std::pair<int, bool>> due;  // network ID, Targets pool
  for (engine::Transform* child : belt->children()) {
    engine::GameObject& prop = child->gameObject();
    const int networkID = NetworkIdOf(prop);
    // The end check's rule: a good prop of the stage goes back to NonTargets, any other to Targets.
    if (networkID != 0 && take(prop))
      due.emplace_back(networkID, prop.tag != ToString(session->CurrentSmashStageType));
  }
  for (const auto& [networkID, isTarget] : due) {
    engine::Log::Info("MultiplayerConnect: prop " + std::to_string(networkID) + " " + why +
                      "; back to its pool");
    net_.Send<calls::MoveObjectAwayRPC>(networkID, isTarget);
  }
}

void PropSync::ReturnPropsSwitchedOff() {
  ReturnFromBelt([](const engine::GameObject& prop) { return !prop.activeSelf(); },
                 "was switched off on the belt");
}

void PropSync::ReturnRidingProps() {
  ReturnFromBelt([](const engine::GameObject&) { return true; }, "was on the belt as the stage ended");
}

// A smashed prop stands still: the smash makes its body kinematic until its return.
void PropSync::ReturnPropsLeftSmashed() {
  engine::Transform* belt = PropsOnBelt();
  SmashSessionController* session = SmashSessionController::Instance;
  if (!belt || !session) {
    smashedSince_.clear();
    return;
  }
  const double now = engine::Time::timeAsDouble();
  std::map<int, double> stillSmashed;
  std::vector<std::pair<int, bool>> due;  // network ID, Targets pool
  for (engine::Transform* child : belt->children()) {
    engine::GameObject& prop = child->gameObject();
    const auto* body = prop.GetComponent<engine::Rigidbody>();
    const int networkID = NetworkIdOf(prop);
    if (!prop.activeSelf() || !body || !body->isKinematic() || networkID == 0) continue;
    auto seen = smashedSince_.find(networkID);
    const double since = seen == smashedSince_.end() ? now : seen->second;
    // The end check's rule: a good prop of the stage goes back to NonTargets, any other to Targets.
    if (now - since >= kLeftSmashed)
      due.emplace_back(networkID, prop.tag != ToString(session->CurrentSmashStageType));
    else
      stillSmashed[networkID] = since;
  }
  smashedSince_ = std::move(stillSmashed);
  for (const auto& [networkID, isTarget] : due) {
    engine::Log::Info("MultiplayerConnect: prop " + std::to_string(networkID) +
                      " was left smashed on the belt; back to its pool");
    net_.Send<calls::MoveObjectAwayRPC>(networkID, isTarget);
  }
}

}  // namespace game

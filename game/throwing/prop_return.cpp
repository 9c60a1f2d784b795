#include "game/throwing/prop_return.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/prop_list.h"
#include "game/conveyor/prop_spawns.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/session/smash_session_controller.h"
#include "game/throwing/smash_effects.h"

namespace game {

namespace {

// The prop parent of the current stage, whose pool the prop goes back to. The last manager to
// wake is only the fallback: it belongs to whichever stage was built last, and adopting there
// would move props into another stage's pool for good.
ScenePropManager* CurrentStagePropManager() {
  if (SmashSessionController* session = SmashSessionController::Instance)
    for (const auto& stage : session->SmashStages)
      if (stage && stage->Type == session->CurrentSmashStageType)
        if (auto* manager = stage->GetComponent<ScenePropManager>()) return manager;
  return ScenePropManager::Instance;
}

}  // namespace

void PropReturn::Awake() {
  Instance = this;
}

void PropReturn::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PropReturn::ReturnLater(engine::GameObject* prop, bool isTarget) {
  if (!prop) return;
  engine::Handle<engine::GameObject> handle(prop);
  // One return per prop at a time: a second one 0.8 s later could pull it off the belt again.
  if (std::find(returning_.begin(), returning_.end(), handle) != returning_.end()) return;
  returning_.push_back(handle);
  StartRoutine(Return(handle, isTarget, SpawnCountOf(*prop)));
}

engine::Routine PropReturn::Return(engine::Handle<engine::GameObject> propHandle, bool isTarget,
                                   int spawnsAtHit) {
  co_await engine::WaitForSeconds(kDelay);
  std::erase(returning_, propHandle);
  engine::GameObject* prop = propHandle.get();
  if (!prop) co_return;
  // The belt's end took it back meanwhile and the spawner has drawn it again: it rides anew.
  if (SpawnCountOf(*prop) != spawnsAtHit) {
    engine::Log::Info(prop->name + " was spawned again since its hit; its late return is dropped");
    co_return;
  }
  if (ScenePropManager* manager = CurrentStagePropManager()) manager->Adopt(*prop);
  engine::Transform& t = prop->transform();
  for (int i = 0; i <= t.childCount() - 3; ++i) t.GetChild(i).gameObject().SetActive(false);
  RestoreSmashedProp(*prop);
  if (auto* rb = prop->GetComponent<engine::Rigidbody>())
    rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  prop->SetActive(false);
  if (PlaceTrashOnBelt* spawner = PlaceTrashOnBelt::Instance)
    game::AddToPool(*(isTarget ? spawner->Targets : spawner->NonTargets), propHandle);
}

}  // namespace game

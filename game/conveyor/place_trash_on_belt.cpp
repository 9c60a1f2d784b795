#include "game/conveyor/place_trash_on_belt.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/prop_body.h"
#include "game/conveyor/prop_census.h"
#include "game/conveyor/prop_spawns.h"
#include "game/session/missing_reference.h"
#include "game/session/sound_manager.h"
#include "platform/analytics/analytics.h"

namespace game {

void PlaceTrashOnBelt::Awake() {
  Instance = this;
  if (SoundManager* sound = SoundManager::Instance) {
    sound->PlayConveyorBackgroundSound();
    sound->PlayIntroSound();
  } else {
    LogMissing("SoundManager.Instance");
  }
  platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete, "OnGameplayStarted");
}

void PlaceTrashOnBelt::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PlaceTrashOnBelt::SkipSpawn(const PropList& list, bool isTarget, const engine::GameObject* drawn) const {
  engine::Log::Warning("skipped prop instantiation");
  const PropList& other = *(isTarget ? NonTargets : Targets);
  const std::string what = list.empty() ? "an empty pool" : drawn ? drawn->name : "a destroyed prop";
  engine::Log::Debug("Skipped spawn of " + what + ": " +
                     DescribePropCensus(isTarget, TakePropCensus(AllProps, isTarget, list, other)));
}

void PlaceTrashOnBelt::PutOnBelt(PropList& list, bool isTarget) {
  // An empty pool or a prop that is not waiting (destroyed, or still riding after a stage ended)
  // spawns nothing this step; the stage goes on.
  if (list.empty()) return SkipSpawn(list, isTarget, nullptr);
  engine::Handle<engine::GameObject> drawn = list[engine::Random::Range(0, static_cast<int>(list.size()))];
  engine::GameObject* prop = drawn.get();
  if (!prop || !IsWaiting(*prop)) return SkipSpawn(list, isTarget, prop);

  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  if (!belt || !belt->PropsOnBelt || belt->GeneratePoints.empty()) {
    engine::Log::Error("ARScene missing");
    return;
  }
  engine::GameObject* point =
      belt->GeneratePoints[engine::Random::Range(0, static_cast<int>(belt->GeneratePoints.size()))].get();
  if (!point) {
    engine::Log::Error("ARScene missing");
    return;
  }

  if (IsSinglePlayer && IsSinglePlayer->Value) {
    prop->SetActive(true);
    prop->transform().SetParent(&belt->PropsOnBelt->transform(), /*worldPositionStays=*/false);
    prop->transform().SetPosition(point->transform().position());
    UnfreezeProp(*prop);
    CountSpawn(*prop);
    list.erase(std::find(list.begin(), list.end(), drawn));
    return;
  }

  // In a room (this peer is the master client) every peer puts the prop on its own belt, found by
  // its network ID; the master's spawn point goes with it, relative to the belt.
  if (!SpawnInRoom) {
    engine::Log::Error("Prop " + prop->name + " has no network view; not spawned in the room");
    return;
  }
  SpawnInRoom(*prop, point->transform().position(), isTarget);
}

}  // namespace game

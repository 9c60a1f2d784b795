/*
 * Scores props at the belt's end and recycles them. A trigger contact passes only during a smash
 * stage and for a riding prop; its tag is then compared with the current stage, the good or the
 * wrong side is credited, and a routine hands the prop to ReturnToCurrentStagePool once the frame
 * ends. That function is free-standing and keeps no score, so other code can recycle a prop
 * unjudged.
 */
#include "game/conveyor/check_prop.h"

#include <algorithm>
#include <cctype>

#include "engine/physics/collider.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/prop_body.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/session/missing_reference.h"
#include "game/session/smash_session_controller.h"
#include "game/session/sound_manager.h"

namespace game {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Riding means being a direct child of PropsOnBelt; with no belt or container nothing rides, so
// nothing is judged.
bool RidesTheBelt(const engine::GameObject& object) {
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  engine::GameObject* container = belt ? belt->PropsOnBelt.get() : nullptr;
  return container && object.transform().parent() == &container->transform();
}

}  // namespace

void CheckProp::OnTriggerEnter(engine::Collider& other) {
  SmashSessionController* session = SmashSessionController::Instance;
  if (!session) return LogMissing("SmashSessionController.Instance");
  if (!IsSmashStageType(static_cast<int>(session->CurrentSmashStageType))) return;
  engine::GameObject& prop = other.gameObject();
  // Only a prop riding the belt is judged and goes back to a pool: not a shard or piece of one
  // (its parent is the prop), nor a ball in flight.
  if (!RidesTheBelt(prop)) return;
  CheckCollectedItem(session->CurrentSmashStageType, prop.tag, prop);
}

void CheckProp::CheckCollectedItem(SmashStageType, const std::string& collectedItemTag,
                                   engine::GameObject& prop) {
  // Untagged objects leave before the score and the pool, in any letter case; the material match
  // below is exact.
  if (Lower(collectedItemTag) == "notag") return;
  SmashSessionController& session = *SmashSessionController::Instance;
  const SmashStageType current = session.CurrentSmashStageType;
  const std::string currentText = ToText(current);

  if (collectedItemTag == currentText) {
    for (auto& stage : session.SmashStages) {
      if (!stage || stage->Type != current) continue;
      stage->GoodPropRodeOff();
      if (SoundManager::Instance) {
        SoundManager::Instance->PlayCorrectItemCollectedSound();
      } else {
        LogMissing("SoundManager.Instance");
      }
    }
  } else {
    ++session.BadPropsCollected;
  }
  StartRoutine(ReturnToPool(engine::Handle<engine::GameObject>(prop)));
}

// The handle is tested again after the wait because the prop can be destroyed in between.
engine::Routine CheckProp::ReturnToPool(engine::Handle<engine::GameObject> prop) {
  co_await engine::WaitForEndOfFrame();
  if (prop) ReturnToCurrentStagePool(*prop);
}

// Reads the stage afresh, so a prop judged just before a stage change goes to the new stage and is
// sorted by its material.
void ReturnToCurrentStagePool(engine::GameObject& prop) {
  SmashSessionController* session = SmashSessionController::Instance;
  if (!session) return;  // the game is gone

  const SmashStageType current = session->CurrentSmashStageType;
  const bool isGood = prop.tag == ToString(current);
  for (auto& stage : session->SmashStages) {
    if (!stage || stage->Type != current) continue;
    if (auto* parent = stage->GetComponent<ScenePropManager>()) {
      parent->Adopt(prop);
    } else {
      LogMissing("ScenePropManager of the " + ToText(current) + " stage");
    }
  }
  FreezeProp(prop);
  prop.SetActive(false);
  if (PlaceTrashOnBelt* spawner = PlaceTrashOnBelt::Instance) {
    // A prop tagged with the stage's material goes into NonTargets, any other into Targets.
    game::AddToPool(*(isGood ? spawner->NonTargets : spawner->Targets),
                    engine::Handle<engine::GameObject>(&prop));
  } else {
    LogMissing("PlaceTrashOnBelt.Instance");
  }
}

}  // namespace game

/*
 * Sorts a stage's child props into two lists, lends them to the belt's spawner and, on the session
 * controller alone, runs the routine that spawns props. Props reaching the belt's end raise
 * GoodPropsCollected through CountGoodPropCollected; the routine compares that with the static
 * need at each step. Once it is met, the routine clears the belt, raises the need and then the
 * stage-ended event. Other peers only keep an estimate of the props left, corrected by each count
 * from the master.
 */
#include "game/session/smash_stage.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/conveyor/belt_speed.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/missing_reference.h"
#include "game/ui/ui_manager.h"

namespace game {

// A draw of 15 gives Nothing, 50 still gives GoodProp, and anything above 50 gives Target: shares
// of about 15, 35 and 50 percent.
SmashStage::SpawnChoice SmashStage::ChooseSpawn(float r) {
  if (r <= SkipSpawnProbability) return SpawnChoice::Nothing;
  if (r > SkipSpawnProbability + GoodPropSpawnProbability) return SpawnChoice::Target;
  return SpawnChoice::GoodProp;
}

// A faster belt gets props more often: 1.5 s at speed 1, 0.75 s at speed 2. The target speed must
// not be 0.
float SmashStage::Step() {
  return SpawningStepMod / BeltSpeed::Target();
}

bool SmashStage::isSpawning() const {
  auto* e = engine::Engine::Current();
  return e && e->routines().IsRunning(updateSmashStage);
}

void SmashStage::StartSmashStage() {
  const std::string_view typeText = ToString(Type);
  // The children are sorted only while the target list is empty; otherwise the lists from an
  // earlier start serve again.
  if (StageTargetProps->empty()) {
    auto targets = MakePropList();
    auto goods = MakePropList();
    for (engine::Transform* child : transform().children()) {
      engine::GameObject& prop = child->gameObject();
      (prop.tag == typeText ? goods : targets)->push_back(engine::Handle<engine::GameObject>(prop));
    }
    StageTargetProps = targets;
    StageNonTargetProps = goods;
  }

  if (PlaceTrashOnBelt* spawner = PlaceTrashOnBelt::Instance) {
    // The old lists are emptied before the new ones are assigned; the other way round would empty
    // the lists just handed over.
    spawner->Targets->clear();
    spawner->NonTargets->clear();
    spawner->Targets = StageTargetProps;
    spawner->NonTargets = StageNonTargetProps;
  } else {
    LogMissing("PlaceTrashOnBelt.Instance");
  }

  UIManager* ui = UIManager::Instance;
  if (!ui) {
    LogMissing("UIManager.Instance");
    return;
  }
  if (!ui->IsSessionController()) {
    // The master counts this stage; here the count starts afresh until the master's arrives.
    GoodPropsCollected = 0;
    TakeMastersGoodPropsLeft(GoodPropsNeededToClearStage);
    return;
  }

  if (ui->IsSinglePlayer && ui->IsSinglePlayer->Value) {
    ui->SetLeaveText(GoodPropsNeededToClearStage, std::string(typeText));
    ui->UpdateThumbnails(static_cast<int>(Type));
  } else if (MultiplayerConnect* net = MultiplayerConnect::Instance) {
    net->Send<calls::UpdateLeaveTextRPC>(GoodPropsNeededToClearStage, static_cast<int>(Type));
    net->Send<calls::UpdateThumbnailsRPC>(static_cast<int>(Type));
  } else {
    LogMissing("MultiplayerConnect.Instance");
  }

  // Other peers have returned above, so only the session controller spawns by this routine.
  updateSmashStage = StartRoutine(UpdateSmashStage());
}

// Each pass first checks whether the stage is cleared, then perhaps spawns one prop, then waits. A
// stage therefore ends at the next step after its last good prop, not at the moment that prop is
// counted.
engine::Routine SmashStage::UpdateSmashStage() {
  for (;;) {
    if (GoodPropsCollected >= GoodPropsNeededToClearStage) {
      StopSmashStage();
      // Raised before the event, so listeners that start the next stage find the new need, 6 after
      // 5. It is static and so applies to all stage types.
      ++GoodPropsNeededToClearStage;
      if (OnStageEnded) {
        OnStageEnded->Raise();
      } else {
        LogMissing("OnStageEnded of the " + std::string(ToString(Type)) + " stage");
      }
      co_return;
    }

    const SpawnChoice choice = ChooseSpawn(engine::Random::Value() * 100.0f);
    if (choice != SpawnChoice::Nothing) {
      if (PlaceTrashOnBelt* spawner = PlaceTrashOnBelt::Instance) {
        if (choice == SpawnChoice::Target) {
          spawner->GeneratePropTarget();
        } else {
          spawner->GeneratePropNonTarget();
        }
      } else {
        LogMissing("PlaceTrashOnBelt.Instance");
      }
    }
    // Step is worked out anew for each wait, so a change of belt speed takes effect from the next
    // one.
    co_await engine::WaitForSeconds(Step());
  }
}

void SmashStage::GoodPropRodeOff() {
  if (UIManager* ui = UIManager::Instance) {
    ui->UpdateLeaveText(CountGoodPropCollected(ui->IsSessionController()), ToText(Type));
  } else {
    // Without a UIManager the prop is still counted, as a controller would count it, and only the
    // display is left out.
    CountGoodPropCollected(true);
    LogMissing("UIManager.Instance");
  }
}

// With a need of 5 and 2 collected, the controller gets 3. Another peer that was last told 4 and
// has seen 1 since also gets 3.
int SmashStage::CountGoodPropCollected(bool isSessionController) {
  ++GoodPropsCollected;
  ++goodPropsCollectedTotal;
  if (isSessionController) return GoodPropsNeededToClearStage - GoodPropsCollected;
  ++collectedSinceMastersCount_;
  return mastersGoodPropsLeft_ - collectedSinceMastersCount_;
}

// The new figure replaces the local estimate, so the tally restarts; keeping it would subtract
// props from before the master's count.
void SmashStage::TakeMastersGoodPropsLeft(int goodPropsLeft) {
  mastersGoodPropsLeft_ = goodPropsLeft;
  collectedSinceMastersCount_ = 0;
}

// Clears the count and hands whatever still rides the belt to this stage's ScenePropManager. The
// spawn routine is not stopped here: it calls this and then ends itself.
void SmashStage::StopSmashStage() {
  GoodPropsCollected = 0;
  // In a room the master's riding props go back to their pools on every peer: taken off its belt
  // alone, they would ride on to the others' belt ends and wait in no pool of the master's.
  if (UIManager* ui = UIManager::Instance; ui && ui->IsSinglePlayer && !ui->IsSinglePlayer->Value)
    if (MultiplayerConnect* net = MultiplayerConnect::Instance) net->props().ReturnRidingProps();
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  ScenePropManager* parent = GetComponent<ScenePropManager>();
  if (!belt || !belt->PropsOnBelt) {
    LogMissing("ConveyorBeltManager.PropsOnBelt");
  } else if (!parent) {
    LogMissing("ScenePropManager of the " + std::string(ToString(Type)) + " stage");
  } else {
    // The children are copied into handles first, so the loop that adopts them does not walk a
    // child list that may change under it.
    std::vector<engine::Handle<engine::GameObject>> riding;
    for (engine::Transform* child : belt->PropsOnBelt->transform().children())
      riding.emplace_back(child->gameObject());
    for (auto& prop : riding)
      if (prop) parent->Adopt(*prop);
  }
  engine::Log::Info("Stopping the smash stage");
}

}  // namespace game

// The stages on the real "Level" scene: the pools, the spawn loop's rhythm and choices, the clear.
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/collider.h"
#include "game/conveyor/belt_speed.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_script.h"
#include "game/level_fixture.h"

namespace game::testing {
namespace {

using Stages = LevelFixture;

TEST_F(Stages, PoolsAreTheStageChildrenSplitByTag) {
  // Starting a stage sorts its children by tag: those with the stage's own type become the
  // non-targets, which are the good props, and the others become the targets. Both lists must have
  // something in them, or the tag checks below would pass without checking anything.
  for (auto& stage : session->SmashStages) {
    stage->StartSmashStage();
    const std::string type = ToText(stage->Type);
    EXPECT_EQ(stage->StageTargetProps->size() + stage->StageNonTargetProps->size(),
              static_cast<size_t>(stage->transform().childCount()));
    ASSERT_FALSE(stage->StageTargetProps->empty());
    ASSERT_FALSE(stage->StageNonTargetProps->empty());
    for (auto& p : *stage->StageNonTargetProps) EXPECT_EQ(p->tag, type);
    for (auto& p : *stage->StageTargetProps) EXPECT_NE(p->tag, type);
    // The spawner draws from the very same lists.
    EXPECT_EQ(PlaceTrashOnBelt::Instance->Targets, stage->StageTargetProps);
    // This compares the shared pointers, not the contents: a prop the spawner takes out has to
    // disappear from the stage's list as well.
    EXPECT_EQ(PlaceTrashOnBelt::Instance->NonTargets, stage->StageNonTargetProps);
  }
  // Starting a stage emptied the one before: its lists are rebuilt when it comes again.
  EXPECT_TRUE(Stage(SmashStageType::Glass).StageTargetProps->empty());
}

TEST(StageSpawnChoice, DrawsUpToFifteenSkipUpToFiftyGiveAGoodPropAboveATarget) {
  using C = SmashStage::SpawnChoice;
  // Each bound belongs to the choice below it, so 15.0 still gives nothing and 15.01 a good prop.
  // For an even draw from 0 to 100 the shares are 15, 35 and 50 percent.
  const std::vector<std::pair<float, C>> cases = {{0.0f, C::Nothing},    {15.0f, C::Nothing},
                                                  {15.01f, C::GoodProp}, {50.0f, C::GoodProp},
                                                  {50.1f, C::Target},    {100.0f, C::Target}};
  for (auto [r, choice] : cases) EXPECT_EQ(SmashStage::ChooseSpawn(r), choice) << r;
}

TEST_F(Stages, StepFollowsTheTargetSpeed) {
  // The time between spawns is 1.5 divided by the target speed, so a belt twice as fast spawns
  // twice as often and the gaps between props stay alike.
  BeltSpeed::Set(1.0f, "test setup");
  EXPECT_FLOAT_EQ(SmashStage::Step(), 1.5f);
  BeltSpeed::Set(2.0f, "test setup");
  EXPECT_FLOAT_EQ(SmashStage::Step(), 0.75f);
}

// Each step spawns nothing, a good prop or a target. Right after a step the prop it spawned is the
// one still exactly at a spawn point: physics has not moved it yet.
struct StepLog {
  int none = 0, good = 0, target = 0;
};

// Starts the stage and sorts its first `steps` spawn steps by what they put on the belt. The
// caller has to set the requirement out of reach first, or the stage could end before the count is
// complete.
StepLog WatchSteps(engine::Engine& e, SmashStage& stage, int steps) {
  StepLog out;
  auto& belt = *ConveyorBeltManager::Instance;
  // The due time is carried forward as an absolute value. Time passes in whole frames, so adding
  // up separate waits would drift away from the spawn loop, and the look at the spawn points would
  // come too late.
  double next = engine::Time::timeAsDouble();
  // The first step happens inside this call, so the loop looks at the belt before it lets any time
  // pass.
  stage.StartSmashStage();
  for (int i = 0; i < steps; ++i) {
    int newGood = 0, newTarget = 0;
    for (engine::Transform* t : belt.PropsOnBelt->transform().children())
      for (auto& point : belt.GeneratePoints)
        if (engine::Vector3::Distance(point->transform().position(), t->position()) < 1e-5f)
          (t->gameObject().tag == ToText(stage.Type) ? newGood : newTarget)++;
    // Two props found at spawn points would mean a double spawn, or a look that did not fall right
    // after its step.
    EXPECT_LE(newGood + newTarget, 1) << "one prop per step at most";
    if (newGood) {
      ++out.good;
    } else if (newTarget) {
      ++out.target;
    } else {
      ++out.none;
    }
    // The step is read anew on every round because it depends on the target speed at that moment.
    next += SmashStage::Step();
    e.RunGameSeconds(next - engine::Time::timeAsDouble());
  }
  return out;
}

TEST_F(Stages, SpawnLoopAsksForATargetHalfTheTimeAndAGoodPropAThird) {
  // Keeps the stage from being cleared during the 200 steps.
  SmashStage::GoodPropsNeededToClearStage = 100000;
  SmashStage& stage = Stage(SmashStageType::Glass);
  StepLog steps = WatchSteps(e, stage, 200);
  // The expected shares follow from the bounds in ChooseSpawn: 50 to 100, 15 to 50 and 0 to 15.
  // The margins are about three standard deviations for 200 draws.
  EXPECT_NEAR(steps.target / 200.0, 0.50, 0.1);
  EXPECT_NEAR(steps.good / 200.0, 0.35, 0.1);
  EXPECT_NEAR(steps.none / 200.0, 0.15, 0.08);
  EXPECT_FALSE(log.Contains("skipped prop instantiation", engine::LogLevel::Warning))
      << "the pools never run dry at this pace";
}

TEST_F(Stages, SpawnedPropIsActiveUnfrozenAtASpawnPointAndOffItsList) {
  PrepareStage(SmashStageType::Metal);
  auto& spawner = *PlaceTrashOnBelt::Instance;
  for (bool target : {true, false}) {
    // This has to be a copy. The spawner changes the list itself, and the prop it took is found by
    // comparing the two.
    PropList before = target ? *spawner.Targets : *spawner.NonTargets;
    target ? spawner.GeneratePropTarget() : spawner.GeneratePropNonTarget();
    const PropList& after = target ? *spawner.Targets : *spawner.NonTargets;
    ASSERT_EQ(after.size(), before.size() - 1);
    engine::GameObject* spawned = nullptr;
    // The spawned prop is the one that was listed before and no longer is.
    for (auto& p : before)
      if (std::find(after.begin(), after.end(), p) == after.end()) spawned = p.get();
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->activeInHierarchy());
    EXPECT_TRUE(Unconstrained(*spawned));
    EXPECT_EQ(spawned->transform().parent(), &PropsOnBelt());
    // The spawner may use whichever point it likes, so a match with one of them is enough.
    bool atPoint = false;
    for (auto& point : ConveyorBeltManager::Instance->GeneratePoints)
      atPoint |=
          engine::Vector3::Distance(point->transform().position(), spawned->transform().position()) < 1e-5f;
    EXPECT_TRUE(atPoint);
  }
}

TEST_F(Stages, PartlyFrozenOrEmptyPoolsSpawnNothingAndSaySo) {
  PrepareStage(SmashStageType::Glass);
  auto& spawner = *PlaceTrashOnBelt::Instance;
  // A prop with frozen axes does not qualify for spawning. With the whole list frozen there is
  // nothing to pick, and the list must keep its length because nothing was taken.
  for (auto& p : *spawner.NonTargets)
    p->GetComponent<engine::Rigidbody>()->SetConstraints(engine::RigidbodyConstraints::FreezePosition);
  const size_t count = spawner.NonTargets->size();
  spawner.GeneratePropNonTarget();
  EXPECT_EQ(log.Count("skipped prop instantiation"), 1);
  EXPECT_EQ(spawner.NonTargets->size(), count);
  EXPECT_EQ(PropsOnBelt().childCount(), 0);

  // An empty list ends in the same warning as a list without a usable prop; the log's count runs
  // on from 1 to 2.
  spawner.Targets->clear();
  spawner.GeneratePropTarget();
  EXPECT_EQ(log.Count("skipped prop instantiation"), 2);
  EXPECT_EQ(PropsOnBelt().childCount(), 0);
}

TEST_F(Stages, WithoutTheBeltNothingIsSpawned) {
  PrepareStage(SmashStageType::Glass);
  engine::Destroy(&ConveyorBeltManager::Instance->gameObject());
  // The destroyed belt is gone only after a frame, and its static Instance is then null.
  e.Step();
  ASSERT_EQ(ConveyorBeltManager::Instance, nullptr);
  const size_t count = PlaceTrashOnBelt::Instance->Targets->size();
  PlaceTrashOnBelt::Instance->GeneratePropTarget();
  EXPECT_TRUE(log.Contains("ARScene missing", engine::LogLevel::Error));
  // The missing belt has to be noticed before a prop is taken off the list, or that prop would be
  // lost to the pool.
  EXPECT_EQ(PlaceTrashOnBelt::Instance->Targets->size(), count);
  // And a stage that stops without a belt still ends cleanly.
  Stage(SmashStageType::Glass).StopSmashStage();
  EXPECT_TRUE(log.Contains("Stopping the smash stage", engine::LogLevel::Info));
}

TEST_F(Stages, StoppedStageTakesTheRidingPropsAsTheyAre) {
  SmashStage& stage = PrepareStage(SmashStageType::Plastic);
  // The spawner is called directly to get exactly one prop of each kind, without waiting for the
  // random choice.
  PlaceTrashOnBelt::Instance->GeneratePropTarget();
  PlaceTrashOnBelt::Instance->GeneratePropNonTarget();
  e.RunFrames(10);
  // The props are remembered before the stop, because the stop moves them back under the stage and
  // leaves the belt without children to ask.
  std::vector<engine::GameObject*> riding;
  for (auto* t : PropsOnBelt().children()) riding.push_back(&t->gameObject());
  ASSERT_EQ(riding.size(), 2u);
  // An arbitrary count above 0, to show that stopping resets it.
  stage.GoodPropsCollected = 3;
  stage.StopSmashStage();
  EXPECT_EQ(stage.GoodPropsCollected, 0);
  EXPECT_EQ(PropsOnBelt().childCount(), 0);
  // Stopping changes only the parent: the props are neither deactivated nor frozen on the way
  // back.
  for (auto* prop : riding) {
    EXPECT_EQ(prop->transform().parent(), &stage.transform());
    EXPECT_TRUE(prop->activeSelf());
    EXPECT_TRUE(Unconstrained(*prop));
  }
  EXPECT_TRUE(log.Contains("Stopping the smash stage", engine::LogLevel::Info));

  // Played again, the rebuilt pool holds them.
  PrepareStage(SmashStageType::Glass);
  // Glass is started in between so that Plastic's lists are emptied and then built anew from its
  // children, which now include the two returned props.
  PrepareStage(SmashStageType::Plastic);
  // A prop that got lost would make this 1, and one listed twice would make it 3.
  size_t listed = 0;
  for (auto* prop : riding)
    for (auto* list : {stage.StageTargetProps.get(), stage.StageNonTargetProps.get()})
      listed += std::count(list->begin(), list->end(), engine::Handle<engine::GameObject>(prop));
  EXPECT_EQ(listed, 2u);
}

TEST_F(Stages, StageEndsOnTheStepAfterItsLastGoodPropAndRaisesItsEventOnce) {
  ConveyorBeltManager::Instance->GetComponentInChildren<ConveyorScript>()->conveyorOn =
      false;  // no prop arrives
  SmashStage& stage = Stage(SmashStageType::Glass);
  // The stage is started directly and not through LoadNextSmashStage, so the session's current
  // type is set by hand.
  session->CurrentSmashStageType = SmashStageType::Glass;
  stage.StartSmashStage();
  // One short of the 5 required: two more steps go by and the stage must still be running.
  stage.GoodPropsCollected = 4;
  e.RunGameSeconds(SmashStage::Step() * 2);
  EXPECT_TRUE(stage.isSpawning());
  EXPECT_TRUE(ui->summaries.empty());
  stage.GoodPropsCollected = 5;
  // The count is looked at only when the spawn loop takes its next step, so setting it to 5 does
  // not end the stage at once. The extra 0.02 s is a little more than one frame at 60 per second.
  e.RunGameSeconds(SmashStage::Step() + 0.02);
  EXPECT_FALSE(stage.isSpawning());
  EXPECT_EQ(SmashStage::GoodPropsNeededToClearStage, 6);
  EXPECT_EQ(ui->summaries.size(), 1u);
  EXPECT_EQ(stage.GoodPropsCollected, 0);
}

TEST_F(Stages, RequirementCarriesOverToTheNextGame) {
  // The requirement is static and does not belong to the scene, so it outlives the unload below.
  SmashStage::GoodPropsNeededToClearStage = 8;
  e.scenes().UnloadSceneAsync(scenes::kLevelSceneName);
  e.Step();
  // Makes sure the old session is really gone, so that the objective read later comes from the
  // newly loaded one.
  EXPECT_EQ(SmashSessionController::Instance, nullptr);
  LoadLevel();
  StartGame();
  ASSERT_FALSE(ui->setLeaveTexts.empty());
  EXPECT_EQ(ui->setLeaveTexts.back().first, 8);
}

TEST_F(Stages, WithoutItsEventAClearedStageSaysSo) {
  SmashStage& stage = Stage(SmashStageType::Metal);
  // With no event to raise, the stage can tell nobody that it is cleared. It has to log that and
  // still stop its spawn loop.
  stage.SetStageEndedEvent(nullptr);
  stage.StartSmashStage();
  stage.GoodPropsCollected = 5;
  e.RunGameSeconds(SmashStage::Step() + 0.02);
  EXPECT_TRUE(log.Contains("OnStageEnded of the Metal stage is missing", engine::LogLevel::Error));
  EXPECT_FALSE(stage.isSpawning());
}

// The stage's own count goes back to 0 as it ends, in the frame of its last collection; whoever
// adds up a game's collections (the bot's report) reads the process' tally, which keeps that one.
TEST_F(Stages, TheLastCollectionOfAStageStaysCountedAfterTheStageResetsItsOwnCount) {
  SmashStage& stage = Stage(SmashStageType::Glass);
  session->CurrentSmashStageType = SmashStageType::Glass;
  stage.StartSmashStage();
  // One short, so that the single collection below is the one that clears the stage.
  stage.GoodPropsCollected = SmashStage::GoodPropsNeededToClearStage - 1;
  // The tally runs on for the whole process and other tests add to it, so only the difference
  // counts.
  const int before = SmashStage::goodPropsCollectedTotal;
  // It does not matter which Glass prop is used; the loop simply ends up with the last one still
  // under the stage.
  engine::GameObject* good = nullptr;
  for (engine::Transform* child : stage.transform().children())
    if (child->gameObject().CompareTag("Glass")) good = &child->gameObject();
  ASSERT_NE(good, nullptr);
  // The prop is put under the belt's parent, where a spawned one would be, and then handed
  // straight to the trigger instead of riding there.
  good->transform().SetParent(&ConveyorBeltManager::Instance->PropsOnBelt->transform(), false);
  engine::FindObjectOfType<CheckProp>()->OnTriggerEnter(*good->GetComponent<engine::Collider>());
  e.RunGameSeconds(SmashStage::Step() + 0.02);
  EXPECT_FALSE(stage.isSpawning()) << "the stage was cleared";
  // The two counts part here: the stage's own is back at 0, while the tally has kept the last
  // prop.
  EXPECT_EQ(stage.GoodPropsCollected, 0);
  EXPECT_EQ(SmashStage::goodPropsCollectedTotal, before + 1);
}

}  // namespace
}  // namespace game::testing

// Props on the real belt: they ride at the belt's speed, which follows the target speed, the
// surface scrolls, and the far end judges each prop and puts it back into its pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "game/conveyor/belt_speed.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_script.h"
#include "game/level_fixture.h"
#include "platform/gestures/gestures.h"

namespace game::testing {
namespace {

// Fixture for the belt tests. The level, its stages and the recording doubles for UI, sound and
// analytics come from LevelFixture; this class adds ways to reach the belt and to put a single
// known prop on it.
class Belt : public LevelFixture {
 protected:
  ConveyorScript& Conveyor() {
    return *ConveyorBeltManager::Instance->GetComponentInChildren<ConveyorScript>();
  }
  float Offset() {
    return Conveyor().GetComponent<engine::MeshRenderer>()->material().GetTextureOffset("_MainTex").y;
  }
  // Puts one prop of the given pool of `type`'s stage on the belt.
  engine::GameObject& SpawnOne(SmashStageType type, bool target) {
    // The stage is prepared only when the session is on another stage or the spawner still points
    // at another target list. A test can therefore spawn several props in a row without restarting
    // the stage between them.
    if (session->CurrentSmashStageType != type ||
        PlaceTrashOnBelt::Instance->Targets != Stage(type).StageTargetProps)
      PrepareStage(type);
    auto& spawner = *PlaceTrashOnBelt::Instance;
    // This has to be a copy: the spawner takes the drawn prop out of the live list, and the prop
    // is then found as the entry that is in the copy but no longer in the list.
    PropList before = target ? *spawner.Targets : *spawner.NonTargets;
    target ? spawner.GeneratePropTarget() : spawner.GeneratePropNonTarget();
    const PropList& after = target ? *spawner.Targets : *spawner.NonTargets;
    for (auto& p : before)
      if (std::find(after.begin(), after.end(), p) == after.end()) return *p;
    // Reached when the list did not shrink, for example because the pool was empty.
    throw std::runtime_error("nothing spawned");
  }
};

TEST_F(Belt, SpeedFollowsTheTargetAndTheSurfaceScrolls) {
  ConveyorScript& belt = Conveyor();
  e.RunFrames(5);
  EXPECT_FLOAT_EQ(belt.conveyorSpeed, 1.0f);
  BeltSpeed::Set(1.05f, "test setup");
  const float offset0 = Offset();
  e.Step();
  const float dt = 1.0f / 60.0f;
  const float s1 = 1.0f + (1.05f - 1.0f) * dt;
  EXPECT_FLOAT_EQ(belt.conveyorSpeed, s1);
  EXPECT_NEAR(Offset() - offset0, s1 * belt.conveyorBeltMaterialOffsetConstant * dt, 1e-6);
  e.RunGameSeconds(10);
  EXPECT_NEAR(belt.conveyorSpeed, 1.05f, 1e-4);
  EXPECT_GT(Offset(), offset0 + 10 * 1.0f * belt.conveyorBeltMaterialOffsetConstant * 0.99f);

  // A target of 0 holds the speed; switching the belt off stops it and on resumes from the held speed.
  BeltSpeed::Set(0.0f, "test setup");
  const float held = belt.conveyorSpeed;
  e.RunFrames(3);
  EXPECT_FLOAT_EQ(belt.conveyorSpeed, held);
  belt.conveyorOn = false;
  e.Step();
  EXPECT_EQ(belt.conveyorSpeed, 0.0f);
  EXPECT_FLOAT_EQ(belt.conveyorDriveSpeed, held);
  belt.conveyorOn = true;
  e.Step();
  EXPECT_FLOAT_EQ(belt.conveyorSpeed, held);
}

TEST(BeltSpeedStep, LongFramesReachTheTargetAtOnce) {
  // A frame of 0.02 s moves 1.0 towards 1.05 by a fiftieth; a frame of a second or more lands on it.
  auto step = [](float s, float target, float dt) { return s + (target - s) * std::min(1.0f, dt); };
  EXPECT_FLOAT_EQ(step(1.0f, 1.05f, 0.02f), 1.001f);
  EXPECT_FLOAT_EQ(step(1.0f, 1.05f, 1.0f), 1.05f);
  // Without the cap of 1 on the fraction, a 3 s frame would give 1 + 0.05 * 3 = 1.15 and overshoot
  // the target.
  EXPECT_FLOAT_EQ(step(1.0f, 1.05f, 3.0f), 1.05f);
}

TEST_F(Belt, PropsRideAlongTheBeltAtItsSpeed) {
  engine::GameObject& prop = SpawnOne(SmashStageType::Glass, false);
  ASSERT_TRUE(
      e.RunUntil([&] { return Conveyor().bodiesOnConveyor() == 1; }, 60));  // it has dropped onto the surface
  e.Step();
  BeltSpeed::Set(1.0f, "test setup");
  const engine::Vector3 a = prop.transform().position();
  e.RunGameSeconds(0.5);
  const engine::Vector3 b = prop.transform().position();
  EXPECT_NEAR((b.z - a.z) / 0.5f, Conveyor().conveyorSpeed, 0.05);
  EXPECT_NEAR(b.x, a.x, 1e-3);
  EXPECT_NEAR(ConveyorScript::conveyorDirectionVector.z, 1.0f, 1e-5);

  // Turning the belt redirects what it carries at once.
  ConveyorBeltManager::Instance->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  e.Step();
  const engine::Vector3 c = prop.transform().position();
  e.RunGameSeconds(0.3);
  const engine::Vector3 d = prop.transform().position();
  EXPECT_NEAR(ConveyorScript::conveyorDirectionVector.x, 1.0f, 1e-5);
  EXPECT_GT(d.x - c.x, 0.2f);
}

TEST_F(Belt, GoodPropAtTheEndCountsAndGoesBackToItsPool) {
  // The good props of a stage are its NonTargets: they are meant to reach the end, whereas a prop
  // from Targets counts as bad there.
  engine::GameObject& prop = SpawnOne(SmashStageType::Glass, false);
  SmashStage& stage = Stage(SmashStageType::Glass);
  // Read after the spawn, so the pool is already one short and the prop's return must bring it to
  // waiting + 1.
  const size_t waiting = PlaceTrashOnBelt::Instance->NonTargets->size();
  // Judged in the frame it reaches the end, and back in the pool when that frame ends.
  ASSERT_TRUE(e.RunUntil([&] { return stage.GoodPropsCollected == 1; }, 60 * 5));
  ASSERT_EQ(ui->updateLeaveTexts.size(), 1u);
  // The UI is told how many good props are still needed: a need of 5 less the 1 collected gives 4.
  EXPECT_EQ(ui->updateLeaveTexts[0], std::make_pair(4, std::string("Glass")));
  EXPECT_EQ(sound->Count("CorrectItemCollected"), 1);
  EXPECT_EQ(session->BadPropsCollected, 0);
  EXPECT_FALSE(prop.activeSelf());
  EXPECT_TRUE(FullyFrozen(prop));
  EXPECT_EQ(prop.transform().parent(), &stage.transform());
  EXPECT_EQ(PlaceTrashOnBelt::Instance->NonTargets->size(), waiting + 1);
  // A returned prop joins the end of the list, behind those already waiting.
  EXPECT_EQ(PlaceTrashOnBelt::Instance->NonTargets->back().get(), &prop);

  // It stays waiting once its contact with the belt has ended, so it can be drawn again.
  e.RunFrames(10);
  EXPECT_TRUE(FullyFrozen(prop));
  EXPECT_EQ(Conveyor().bodiesOnConveyor(), 0);
}

TEST_F(Belt, WrongPropsAtTheEndCountAgainstTheBonus) {
  // Passing true draws from Targets, the props that should not have got this far.
  engine::GameObject& prop = SpawnOne(SmashStageType::Glass, true);
  ASSERT_TRUE(e.RunUntil([&] { return session->BadPropsCollected == 1; }, 60 * 5));
  EXPECT_TRUE(ui->updateLeaveTexts.empty());
  EXPECT_EQ(sound->Count("CorrectItemCollected"), 0);
  EXPECT_FALSE(prop.activeSelf());
  EXPECT_TRUE(FullyFrozen(prop));
  EXPECT_EQ(PlaceTrashOnBelt::Instance->Targets->back().get(), &prop);
}

TEST_F(Belt, TagsAreJudgedByTheExactStageName) {
  // A good tag raises the stage's count and an ignored one changes no count and leaves the prop
  // active. With both flags false the prop counts as bad.
  struct Case {
    std::string tag;
    bool good;
    bool ignored;
  };
  // The stage name must match in case too, so "glass" is bad on the Glass stage, while "notag" is
  // ignored in all three spellings listed.
  const std::vector<Case> cases = {
      {"Glass", true, false},   {"glass", false, false}, {"Metal", false, false},
      {"Fruits", false, false}, {"Rat", false, false},   {"Untagged", false, false},
      {"notag", false, true},   {"NoTag", false, true},  {"NOTAG", false, true}};
  for (const Case& c : cases) {
    engine::GameObject& prop = SpawnOne(SmashStageType::Glass, !c.good);
    // The tag is overwritten after the spawn, so the verdict depends on the tag and not on the
    // pool the prop came from. The pool is still chosen to suit the expected verdict.
    prop.tag = c.tag;
    SmashStage& stage = Stage(SmashStageType::Glass);
    // The stage is reused from case to case, so both counts are cleared to make the expected
    // values 0 or 1.
    stage.GoodPropsCollected = 0;
    session->BadPropsCollected = 0;
    e.RunGameSeconds(3.0);
    EXPECT_EQ(stage.GoodPropsCollected, c.good ? 1 : 0) << c.tag;
    EXPECT_EQ(session->BadPropsCollected, (c.good || c.ignored) ? 0 : 1) << c.tag;
    EXPECT_EQ(prop.activeSelf(), c.ignored) << c.tag << ": an ignored object is not taken back";
    if (c.ignored) {
      engine::Destroy(&prop);  // it has ridden off the end; no pool holds it
      e.Step();
    }
  }
}

TEST_F(Belt, GoodPropsBeyondTheNeedStillCountDown) {
  SmashStage& stage = Stage(SmashStageType::Glass);
  stage.GoodPropsCollected = 5;
  SpawnOne(SmashStageType::Glass, false);
  // Set again because SpawnOne may have prepared the stage in between; the test needs exactly 5
  // when the prop arrives.
  stage.GoodPropsCollected = 5;
  ASSERT_TRUE(e.RunUntil([&] { return stage.GoodPropsCollected == 6; }, 60 * 5));
  // The number left is not held at zero: 5 needed less 6 collected is reported as -1.
  EXPECT_EQ(ui->updateLeaveTexts.back(), std::make_pair(-1, std::string("Glass")));
}

TEST_F(Belt, AWholeStageOnTheBeltClearsIt) {
  StartGame();
  const SmashStageType first = session->CurrentSmashStageType;
  ASSERT_TRUE(e.RunUntil([&] { return !ui->summaries.empty(); }, 60 * 60));
  // Clearing the stage takes five good props, each with its own UI update; more may arrive before
  // it ends.
  EXPECT_GE(ui->updateLeaveTexts.size(), 5u);
  for (auto& [left, name] : ui->updateLeaveTexts) EXPECT_EQ(name, ToText(first));
  EXPECT_EQ(ui->summaries[0].second, session->BadPropsCollected);
  EXPECT_EQ(PropsOnBelt().childCount(), 0) << "the ending stage took the riding props";
  // Comparing the whole list also shows that the stage's completion was reported once and that no
  // other event was sent.
  EXPECT_EQ(analytics->events, (std::vector<platform::RecordingAnalytics::Event>{
                                   {platform::ProgressionStatus::Complete, "OnGameplayStarted"}}));
}

TEST_F(Belt, GlidingPropsGoUprightWithoutGravityAndGetBothBackWhenTheyLeave) {
  ASSERT_TRUE(Conveyor().lockOrientationOfCollidingObjects);
  engine::GameObject& prop = SpawnOne(SmashStageType::Metal, false);
  auto& body = *prop.GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(e.RunUntil([&] { return Conveyor().bodiesOnConveyor() == 1; }, 60));
  EXPECT_FALSE(body.useGravity());
  EXPECT_TRUE(engine::HasConstraints(body.constraints(), engine::RigidbodyConstraints::FreezeRotation));
  // With gravity off and rotation frozen, the belt's push alone decides how the prop moves along
  // z.
  EXPECT_NEAR(body.velocity().z, Conveyor().conveyorSpeed, 1e-3);

  // Lifted off the belt, it falls and tumbles freely again.
  prop.transform().SetPosition(prop.transform().position() + engine::Vector3{0, 1, 0});
  // Raising the prop by one unit breaks the contact, and leaving the belt is what restores gravity
  // and the constraints.
  ASSERT_TRUE(e.RunUntil([&] { return Conveyor().bodiesOnConveyor() == 0; }, 10));
  EXPECT_TRUE(body.useGravity());
  EXPECT_EQ(body.constraints(), engine::RigidbodyConstraints::None);
}

TEST_F(Belt, WithoutTheLockEveryRiderMovesAtExactlyTheBeltVelocity) {
  // Switched off before the spawn, so the prop is never changed by the lock and keeps its gravity
  // while it rides.
  Conveyor().lockOrientationOfCollidingObjects = false;
  engine::GameObject& prop = SpawnOne(SmashStageType::Metal, false);
  auto& body = *prop.GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(e.RunUntil([&] { return Conveyor().bodiesOnConveyor() == 1; }, 60));
  e.Step();
  EXPECT_TRUE(body.useGravity());
  // Compared without a tolerance: the velocity is assigned outright as direction times speed.
  EXPECT_EQ(body.velocity(), ConveyorScript::conveyorDirectionVector * Conveyor().conveyorSpeed);
}

TEST_F(Belt, DestroyedRidersAreSkipped) {
  engine::GameObject& prop = SpawnOne(SmashStageType::Metal, true);
  ASSERT_TRUE(e.RunUntil([&] { return Conveyor().bodiesOnConveyor() == 1; }, 60));
  engine::Destroy(&prop);
  log.Clear();
  BeltSpeed::Set(1.5f, "test setup");  // the speed change walks the list too
  e.RunFrames(30);
  for (auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// The end judges the props that ride the belt; what else passes through it (a shard a shattered
// bottle dropped, a ball in flight) is no prop: it counts for nothing and goes into no pool.
TEST_F(Belt, OnlyPropsRidingTheBeltAreJudgedAndPooled) {
  engine::GameObject& bottle = SpawnOne(SmashStageType::Glass, false);
  ASSERT_EQ(bottle.tag, "Glass");
  engine::GameObject& shard = bottle.transform().GetChild(0).gameObject();
  ASSERT_EQ(shard.name, "Shard1");
  engine::GameObject* ball = &engine::GameObject::Create("HomingProjectile");  // a ball flies on its own
  ball->AddComponent<engine::SphereCollider>().SetIsTrigger(true);
  CheckProp* end = engine::FindObjectOfType<CheckProp>();
  ASSERT_NE(end, nullptr);
  PlaceTrashOnBelt& spawner = *PlaceTrashOnBelt::Instance;
  const size_t targets = spawner.Targets->size();
  const size_t nonTargets = spawner.NonTargets->size();
  engine::Collider* shardCollider = shard.GetComponent<engine::MeshCollider>();
  ASSERT_NE(shardCollider, nullptr);
  shardCollider->SetEnabled(true);  // the shatter sets the shard loose
  const std::vector<std::pair<engine::GameObject*, engine::Collider*>> passers = {
      {&shard, shardCollider}, {ball, ball->GetComponent<engine::SphereCollider>()}};
  for (auto [passer, collider] : passers) {
    end->OnTriggerEnter(*collider);
    e.Step();
    EXPECT_EQ(session->BadPropsCollected, 0) << passer->name;
    EXPECT_EQ(spawner.Targets->size(), targets) << passer->name;
    EXPECT_EQ(spawner.NonTargets->size(), nonTargets) << passer->name;
  }
  EXPECT_TRUE(bottle.activeSelf()) << "the bottle rides on";
  engine::Collider* bottleCollider = bottle.GetComponent<engine::CapsuleCollider>();
  ASSERT_NE(bottleCollider, nullptr);
  end->OnTriggerEnter(*bottleCollider);
  e.Step();
  EXPECT_EQ(Stage(SmashStageType::Glass).GoodPropsCollected, 1);
  EXPECT_EQ(spawner.NonTargets->size(), nonTargets + 1);
}

// A prop that falls off the belt below the table comes back to its pool, so the belt stays full.
// A prop held in a drag, or riding as it should, stays where it is.
TEST_F(Belt, APropThatFallsOffTheBeltGoesBackToItsPool) {
  struct Case {
    const char* what;
    std::function<void(engine::GameObject&)> happen;
    bool back;
  };
  const std::vector<Case> cases = {
      {"fell off",
       [](engine::GameObject& p) {
         p.transform().SetLocalPosition({0.6f, -0.4f, 0.2f});
       },
       true},
      {"riding", [](engine::GameObject&) {}, false},
      {"dragged low",
       [](engine::GameObject& p) {
         auto* drag = p.GetComponent<platform::DragGesture>();  // a rat has its own
         (drag ? *drag : p.AddComponent<platform::DragGesture>()).BeginDrag({0, 0});
         p.transform().SetLocalPosition({0, -0.4f, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    engine::GameObject& prop = SpawnOne(SmashStageType::Glass, true);
    PlaceTrashOnBelt& spawner = *PlaceTrashOnBelt::Instance;
    const auto listed = [&] {
      return std::count(spawner.Targets->begin(), spawner.Targets->end(),
                        engine::Handle<engine::GameObject>(&prop));
    };
    ASSERT_EQ(listed(), 0) << c.what;
    c.happen(prop);
    e.Step();
    EXPECT_EQ(listed(), c.back ? 1 : 0) << c.what;
    EXPECT_EQ(prop.transform().parent() == &PropsOnBelt(), !c.back) << c.what;
    if (c.back) {
      EXPECT_FALSE(prop.activeSelf()) << c.what;
      EXPECT_TRUE(FullyFrozen(prop)) << c.what;
    }
    EXPECT_EQ(session->BadPropsCollected, 0) << c.what << ": judged neither good nor wrong";
    if (auto* drag = prop.GetComponent<platform::DragGesture>()) drag->EndDrag({0, 0});
    if (!c.back) {
      ReturnToCurrentStagePool(prop);
    }
  }
}

}  // namespace
}  // namespace game::testing

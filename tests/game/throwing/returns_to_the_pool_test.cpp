// What goes back to a pool, and once: the rat a drag returns is the rat that was dragged, a rat
// already back in its pool is not returned again, a prop returned by the end-of-belt check and a
// smash in the same moment is listed once, and a new session starts with throws allowed.
#include <gtest/gtest.h>

#include <algorithm>

#include "../level_fixture.h"
#include "engine/physics/collider.h"
#include "game/conveyor/belt_speed.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/throwing/prop_return.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "platform/gestures/gestures.h"
#include "platform/gestures/gestures_fake.h"
#include "throwing_world.h"

namespace game {
namespace {

int Listed(const PropList& list, const engine::GameObject* prop) {
  return static_cast<int>(
      std::count_if(list.begin(), list.end(), [&](const auto& h) { return h.get() == prop; }));
}

// A rat with its drag bound as the game scene binds it: the gesture reports its own rat.
platform::DragGesture& BindRat(engine::GameObject& rat) {
  auto& drag = rat.AddComponent<platform::DragGesture>();
  engine::Handle<engine::GameObject> handle(&rat);
  drag.onDragStarted = [handle] { MainControllerMultiplayer::Instance->RatDragStarted(handle.get()); };
  drag.onDragCompleted = [handle] { MainControllerMultiplayer::Instance->RatDragBonus(handle.get()); };
  return drag;
}

TEST(RatReturns, TheDraggedRatGoesBackNotTheOneTappedBefore) {
  ThrowingWorld w;
  engine::GameObject& tapped = w.AddProp({"Rat", "Rat (1)"}, {-0.5f, 0, 0});
  engine::GameObject& dragged = w.AddProp({"Rat", "Rat (2)"}, {0.5f, 0, 0});
  BindRat(tapped);
  platform::DragGesture& drag = BindRat(dragged);
  w.TapOn(tapped);
  ASSERT_EQ(ShootScriptMultiplayer::Target().get(), &tapped);
  const engine::Vector2 from = w.ScreenPointOf(dragged);
  platform::FakeGestureSource::Drag(drag, from, from + engine::Vector2{300, 0});
  w.e.RunGameSeconds(1.0);
  EXPECT_FALSE(dragged.activeSelf());
  EXPECT_EQ(Listed(*w.spawner->Targets, &dragged), 1);
  EXPECT_TRUE(tapped.activeSelf()) << "the rat tapped earlier stays on the belt";
  EXPECT_EQ(Listed(*w.spawner->Targets, &tapped), 0);
}

TEST(RatReturns, ARatBackInItsPoolBeforeTheDragEndsIsNotReturnedAgain) {
  ThrowingWorld w;
  engine::GameObject& rat = w.AddProp({"Rat", "Rat (1)"});
  platform::DragGesture& drag = BindRat(rat);
  const engine::Vector2 from = w.ScreenPointOf(rat);
  platform::FakeGestureSource::Begin(drag, from);
  platform::FakeGestureSource::Move(drag, from + engine::Vector2{300, 0});
  // The belt's end takes it meanwhile: into the pool, which ends the drag as a completed one.
  AddToPool(*w.spawner->Targets, engine::Handle<engine::GameObject>(&rat));
  rat.SetActive(false);
  EXPECT_FALSE(drag.isDragging());
  w.e.RunGameSeconds(1.0);
  EXPECT_EQ(Listed(*w.spawner->Targets, &rat), 1);
  EXPECT_FALSE(rat.activeSelf());
}

TEST(RatReturns, ASecondBonusWhileTheRatIsOnItsWayBackDoesNotPullItOffTheBeltLater) {
  ThrowingWorld w;
  engine::GameObject& rat = w.AddProp({"Rat", "Rat (1)"});
  platform::DragGesture& drag = BindRat(rat);
  const engine::Vector2 from = w.ScreenPointOf(rat);
  platform::FakeGestureSource::Drag(drag, from, from + engine::Vector2{300, 0});
  w.e.RunGameSeconds(0.3);
  platform::FakeGestureSource::Drag(drag, from + engine::Vector2{300, 0}, from);
  w.e.RunGameSeconds(0.6);
  ASSERT_FALSE(rat.activeSelf());
  EXPECT_EQ(Listed(*w.spawner->Targets, &rat), 1);
  // The spawner puts it on the belt again before the second bonus' 0.8 s are up.
  std::erase(*w.spawner->Targets, engine::Handle<engine::GameObject>(&rat));
  rat.SetActive(true);
  w.e.RunGameSeconds(0.6);
  EXPECT_TRUE(rat.activeSelf());
  EXPECT_EQ(Listed(*w.spawner->Targets, &rat), 0);
}

TEST(RatReturns, ABonusWithNoRatToReturnSaysSoAndStillSpeedsTheBeltUp) {
  ThrowingWorld w;
  engine::GameObject& back = w.AddProp({"Rat", "Rat (1)"});
  back.SetActive(false);  // already back in its pool
  for (engine::GameObject* rat : {static_cast<engine::GameObject*>(nullptr), &back}) {
    engine::LogCapture log;
    const float speed = BeltSpeed::Target();
    MainControllerMultiplayer::Instance->RatDragBonus(rat);
    EXPECT_TRUE(log.Contains("RatDragBonus: no rat to return to the pool", engine::LogLevel::Warning))
        << (rat ? rat->name : "no rat");
    EXPECT_GT(BeltSpeed::Target(), speed);
  }
}

class PoolReturns : public testing::LevelFixture {
 protected:
  // The first prop to ride is smashed just as the belt's end takes it: both send it back.
  void SmashAsItEntersTheBeltsEnd(engine::GameObject*& prop) {
    ASSERT_TRUE(e.RunUntil(
        [&] {
          if (PropsOnBelt().childCount() == 0) return false;
          prop = &PropsOnBelt().GetChild(0).gameObject();
          return true;
        },
        600));
    const bool good = prop->tag == ToText(session->CurrentSmashStageType);
    CheckProp* end = engine::FindObjectOfType<CheckProp>();
    ASSERT_NE(end, nullptr);
    PropReturn::Instance->ReturnLater(prop, !good);
    end->OnTriggerEnter(*prop->GetComponent<engine::Collider>());
  }
};

TEST_F(PoolReturns, APropTakenByTheBeltsEndAndASmashAtOnceIsListedOnce) {
  StartGame();
  engine::GameObject* prop = nullptr;
  ASSERT_NO_FATAL_FAILURE(SmashAsItEntersTheBeltsEnd(prop));
  const bool good = prop->tag == ToText(session->CurrentSmashStageType);
  e.RunGameSeconds(1.0);
  PlaceTrashOnBelt& spawner = *PlaceTrashOnBelt::Instance;
  EXPECT_EQ(Listed(good ? *spawner.NonTargets : *spawner.Targets, prop), 1);
  EXPECT_FALSE(prop->activeSelf());
}

// A smash as the prop enters the belt's end: the end takes it back at once and the spawner may
// draw it again before the smash's return, 0.8 s on, comes due; that late return leaves it riding.
TEST_F(PoolReturns, ALateReturnLeavesAPropThatWasSpawnedAgainOnTheBelt) {
  StartGame();
  engine::GameObject* prop = nullptr;
  ASSERT_NO_FATAL_FAILURE(SmashAsItEntersTheBeltsEnd(prop));
  const bool good = prop->tag == ToText(session->CurrentSmashStageType);
  e.Step();
  PlaceTrashOnBelt& spawner = *PlaceTrashOnBelt::Instance;
  PropList& pool = good ? *spawner.NonTargets : *spawner.Targets;
  ASSERT_EQ(Listed(pool, prop), 1);
  // The spawner draws it: this pool holds it alone for one draw.
  PropList others;
  std::swap(others, pool);
  pool.push_back(engine::Handle<engine::GameObject>(prop));
  good ? spawner.GeneratePropNonTarget() : spawner.GeneratePropTarget();
  for (auto& other : others)
    if (other.get() != prop) pool.push_back(other);
  ASSERT_EQ(prop->transform().parent(), &PropsOnBelt());
  e.RunGameSeconds(1.0);
  EXPECT_TRUE(prop->activeSelf());
  EXPECT_EQ(prop->transform().parent(), &PropsOnBelt()) << "it rides on";
  EXPECT_EQ(Listed(pool, prop), 0);
  EXPECT_TRUE(log.ContainsSubstring("was spawned again since its hit; its late return is dropped"));
}

TEST_F(PoolReturns, ANewSessionAllowsThrowsAndForgetsTheRatOfAnEarlierGame) {
  // What a game quit during the rat's shot denial leaves behind.
  ShootScriptMultiplayer::SetCanShoot(false, "test setup");
  engine::GameObject& stale = engine::GameObject::Create("Rat (old)");
  ShootScriptMultiplayer::SetTarget(&stale, "test setup");
  StartGame();
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
  EXPECT_FALSE(ShootScriptMultiplayer::Target());
}

TEST_F(PoolReturns, ARatDraggedWhileItsGameSceneGoesIsNotReturned) {
  StartGame();
  engine::GameObject* rat = nullptr;
  for (auto& stage : session->SmashStages)
    for (engine::Transform* child : stage->transform().children())
      if (child->gameObject().CompareTag("Rat")) rat = &child->gameObject();
  ASSERT_NE(rat, nullptr);
  rat->SetActive(true);
  auto* drag = rat->GetComponent<platform::DragGesture>();
  ASSERT_NE(drag, nullptr) << "the scene binds every rat's drag";
  platform::FakeGestureSource::Begin(*drag, {100, 100});
  platform::FakeGestureSource::Move(*drag, {500, 100});
  e.scenes().UnloadSceneAsync(scenes::kLevelSceneName);
  e.RunGameSeconds(1.0);
  EXPECT_EQ(PlaceTrashOnBelt::Instance, nullptr);
  EXPECT_EQ(ShootScriptMultiplayer::Instance, nullptr);
}

}  // namespace
}  // namespace game

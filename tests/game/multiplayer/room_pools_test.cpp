// The master's pools in a room game: each way a prop once left them for good, and its round trip
// now, from the master's spawn back to a pool it can be drawn from again.
#include <algorithm>

#include "game/conveyor/check_prop.h"
#include "game/multiplayer/network_ids.h"
#include "tests/game/multiplayer/multiplayer_fixture.h"

namespace game::testing {
namespace {

using RoomPools = MultiplayerFixture;

engine::Vector3 SpawnPoint() {
  return ConveyorBeltManager::Instance->GeneratePoints.front()->transform().position();
}

size_t Listed(const PropList& pool, const engine::GameObject& prop) {
  return static_cast<size_t>(
      std::count_if(pool.begin(), pool.end(), [&](const auto& h) { return h.get() == &prop; }));
}

engine::GameObject& Named(SmashStage& stage, const std::string& name) {
  for (engine::Transform* child : stage.transform().children())
    if (child->gameObject().name == name) return child->gameObject();
  throw std::runtime_error("no prop named " + name);
}

// Every stage has its "soda_can (1)". One that a return carried from the Glass stage into the
// Metal stage's pool waits there beside the Metal stage's own, a good prop of that stage.
TEST_F(RoomPools, ASpawnedPropRidesSwitchedOnWhenAnotherPropOfItsNameWaitsInThePools) {
  SmashStage& metal = PrepareStage(SmashStageType::Metal);
  InGameAsMaster();
  engine::GameObject& own = Named(metal, "soda_can (1)");
  engine::GameObject& carried = Named(Stage(SmashStageType::Glass), "soda_can (1)");
  ReturnToCurrentStagePool(carried);
  ASSERT_EQ(Listed(*metal.StageTargetProps, carried), 1u);
  ASSERT_EQ(Listed(*metal.StageNonTargetProps, own), 1u);

  net->props().SpawnOnEveryPeer(carried, SpawnPoint(), /*isTarget=*/true);
  EXPECT_TRUE(carried.activeSelf()) << "the spawned prop rides, seen and judged";
  EXPECT_EQ(carried.transform().parent(), &PropsOnBelt());
  EXPECT_EQ(Listed(*metal.StageTargetProps, carried), 0u);

  // Its ride ends at the belt's end, which puts it back into the pool it came from.
  ASSERT_TRUE(e.RunUntil([&] { return !carried.activeSelf(); }, 60 * 10)) << "it never reached the end";
  EXPECT_EQ(carried.transform().parent(), &metal.transform());
  EXPECT_TRUE(FullyFrozen(carried));
  EXPECT_EQ(Listed(*metal.StageTargetProps, carried), 1u);
  EXPECT_EQ(session->BadPropsCollected, 1);
}

// The master's ball flew through a fruit on its way to another prop and switched it off, on the
// master's belt only: switched off it rides nowhere, reaches no end and takes no hit.
TEST_F(RoomPools, AFruitSwitchedOffOnTheMastersBeltGoesBackToItsPoolOnEveryPeer) {
  SmashStage& glass = PrepareStage(SmashStageType::Glass);
  InGameAsMaster();
  engine::GameObject& apple = Named(glass, "Apple (1)");
  const int id = NetworkIdOf(apple);
  net->props().SpawnOnEveryPeer(apple, SpawnPoint(), /*isTarget=*/true);
  e.RunFrames(5);
  apple.SetActive(false);  // what the ball's pass through a fruit does

  e.RunFrames(2);
  EXPECT_EQ(apple.transform().parent(), &glass.transform());
  EXPECT_TRUE(FullyFrozen(apple));
  EXPECT_EQ(Listed(*glass.StageTargetProps, apple), 1u);
  const int master = net->client()->LocalActorNumber();
  ASSERT_TRUE(Deliver([&] {
    return std::any_of(cid->calls.begin(), cid->calls.end(), [&](const platform::RemoteCallInfo& call) {
      return call.name == "MoveObjectAwayRPC" && call.senderActor == master && *call.Get<int32_t>(0) == id &&
             *call.Get<bool>(1);
    });
  })) << "the others' belts let it go too";

  // Drawn again, it rides switched on.
  net->props().SpawnOnEveryPeer(apple, SpawnPoint(), /*isTarget=*/true);
  EXPECT_TRUE(apple.activeSelf());
  EXPECT_EQ(apple.transform().parent(), &PropsOnBelt());
}

// The master's stage end took its riding props off its belt as they were, moving and switched on,
// while they rode on along the others' belts: in no pool of the master's, and not waiting when
// the stage, played again, listed them.
TEST_F(RoomPools, PropsRidingWhenTheMastersStageEndsGoBackToTheirPoolsOnEveryPeer) {
  SmashStage& glass = PrepareStage(SmashStageType::Glass);
  InGameAsMaster();
  engine::GameObject& bottle = *glass.StageNonTargetProps->front().get();
  engine::GameObject& can = Named(glass, "soda_can (2)");
  net->props().SpawnOnEveryPeer(bottle, SpawnPoint(), /*isTarget=*/false);
  net->props().SpawnOnEveryPeer(can, SpawnPoint(), /*isTarget=*/true);
  e.RunFrames(10);

  glass.StopSmashStage();
  EXPECT_EQ(PropsOnBelt().childCount(), 0);
  for (engine::GameObject* prop : {&bottle, &can}) {
    EXPECT_FALSE(prop->activeSelf()) << prop->name;
    EXPECT_TRUE(FullyFrozen(*prop)) << prop->name;
    EXPECT_EQ(prop->transform().parent(), &glass.transform()) << prop->name;
  }
  EXPECT_EQ(Listed(*glass.StageNonTargetProps, bottle), 1u);
  EXPECT_EQ(Listed(*glass.StageTargetProps, can), 1u);
  ASSERT_TRUE(Deliver([&] { return cid->Count("MoveObjectAwayRPC") == 2; }))
      << "the others' belts let them go";

  // Played again after another stage, the stage's rebuilt pools hold them waiting, and the
  // spawner puts them on the belt.
  PrepareStage(SmashStageType::Metal);
  PrepareStage(SmashStageType::Glass);
  GameAssets::Current().IsSinglePlayer->Value = false;
  for (engine::GameObject* prop : {&bottle, &can}) {
    const bool isTarget = prop == &can;
    PropList& pool = *(isTarget ? glass.StageTargetProps : glass.StageNonTargetProps);
    ASSERT_EQ(Listed(pool, *prop), 1u) << prop->name;
    pool.erase(std::remove_if(pool.begin(), pool.end(), [&](const auto& h) { return h.get() != prop; }),
               pool.end());
    isTarget ? PlaceTrashOnBelt::Instance->GeneratePropTarget()
             : PlaceTrashOnBelt::Instance->GeneratePropNonTarget();
    EXPECT_EQ(prop->transform().parent(), &PropsOnBelt()) << prop->name;
    EXPECT_TRUE(prop->activeSelf()) << prop->name;
  }
  EXPECT_FALSE(log.ContainsSubstring("skipped prop instantiation"));
}

// A stage's spawn steps and its end go on until the game scene goes, a few frames after the game
// over; the others, who had the game over first, would refuse whatever the master sent after it.
TEST_F(RoomPools, AfterTheGameOverTheMasterPutsNothingOnTheBeltNorTakesItBack) {
  SmashStage& glass = PrepareStage(SmashStageType::Glass);
  InGameAsMaster();
  engine::GameObject& bottle = *glass.StageNonTargetProps->front().get();
  net->props().SpawnOnEveryPeer(bottle, SpawnPoint(), /*isTarget=*/false);
  net->Send<calls::GameOver>();
  const size_t waiting = glass.StageTargetProps->size();
  GameAssets::Current().IsSinglePlayer->Value = false;
  PlaceTrashOnBelt::Instance->GeneratePropTarget();
  glass.StopSmashStage();

  EXPECT_EQ(glass.StageTargetProps->size(), waiting);
  net->Send<calls::UpdateTimerHUDTextRPC>(0.0f);  // the last call, to wait for
  ASSERT_TRUE(Deliver([&] { return cid->Count("UpdateTimerHUDTextRPC") == 1; }));
  EXPECT_EQ(cid->CallNames().back(), "UpdateTimerHUDTextRPC");
  EXPECT_EQ(cid->Count("ChangePropParentAndEnableRPC"), 1) << "the spawn before the game over only";
  EXPECT_EQ(cid->Count("MoveObjectAwayRPC"), 0);
}

}  // namespace
}  // namespace game::testing

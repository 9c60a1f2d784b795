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

}  // namespace
}  // namespace game::testing

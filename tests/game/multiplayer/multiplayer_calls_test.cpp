// The game's remote calls between peers of a room: who may send what, the values a call may
// carry, calls that arrive after this peer left its game, the sender's own handler, the spawner's
// calls, the smash effects and prop pools, other players' balls and markers.
#include "engine/core/time.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/conveyor/belt_speed.h"
#include "game/multiplayer/network_ids.h"
#include "game/session/game_score.h"
#include "game/throwing/fake_ball.h"
#include "game/throwing/move_player_object.h"
#include "tests/game/multiplayer/multiplayer_fixture.h"

namespace game::testing {
namespace {

using platform::RemoteValue;

using Calls = MultiplayerFixture;

TEST_F(Calls, ANonMasterCannotEndTheGameEmptyTheRoomOrInflateTheScoreAndTheMasterStillCan) {
  InGameAsSecondPlayer();
  const float speed = BeltSpeed::Target();
  SendAndDeliver(*cid, "GameOver");
  SendAndDeliver(*cid, "LeaveRoom");
  SendAndDeliver(*cid, "IncrementScoreRPC", {500});
  EXPECT_TRUE(Rejected("GameOver", 3, "only the master client sends it"));
  EXPECT_TRUE(Rejected("LeaveRoom", 3, "only the master client sends it"));
  EXPECT_TRUE(Rejected("IncrementScoreRPC", 3, "a hit is worth 1, not 500"));
  EXPECT_EQ(recorded.Count("GameOverAction(true)"), 0);
  EXPECT_EQ(recorded.Count("OnLeftRoomRPC"), 0);
  EXPECT_TRUE(net->isInRoom);
  EXPECT_TRUE(net->IsInGame()) << "the game plays on";
  EXPECT_EQ(GameScore::Value(), 0);
  EXPECT_FLOAT_EQ(BeltSpeed::Target(), speed);

  // A hit from any player counts, with the value every sender sends.
  SendAndDeliver(*cid, "IncrementScoreRPC", {1});
  EXPECT_EQ(GameScore::Value(), 1);
  EXPECT_FLOAT_EQ(BeltSpeed::Target(), speed + 0.05f) << "a hit speeds the belt up one step";
  EXPECT_EQ(recorded.Count("UpdateScoreUI"), 1);
  SendAndDeliver(*mia, "IncrementScoreRPC", {500});
  EXPECT_TRUE(Rejected("IncrementScoreRPC", 1, "a hit is worth 1, not 500")) << "not even from the master";
  SendAndDeliver(*mia, "DecrementScoreRPC", {1});
  EXPECT_EQ(GameScore::Value(), 0);
  EXPECT_FLOAT_EQ(BeltSpeed::Target(), speed + 0.05f) << "a decrement leaves the belt alone";

  SendAndDeliver(*mia, "GameOver");
  EXPECT_EQ(recorded.Count("GameOverAction(true)"), 1);
  EXPECT_FALSE(net->IsInGame());
  SendAndDeliver(*mia, "LeaveRoom");
  EXPECT_EQ(recorded.Count("OnLeftRoomRPC"), 1);
  EXPECT_TRUE(log.Contains("LeaveRoom()", engine::LogLevel::Error));
}

TEST_F(Calls, EveryCallOnlyTheMasterSendsIsRefusedFromAnotherPlayer) {
  InGameAsSecondPlayer();
  const int glassId = NetworkIdOf(PropTagged(SmashStageType::Glass, "Glass"));
  const std::vector<std::pair<std::string, std::vector<RemoteValue>>> masterCalls = {
      {"LoadLevel", {true}},
      {"StartGameRPC", {1}},
      {"ChangeUIRPC", {}},
      {"StartSmashStageRPC", {2}},
      {"UpdateLeaveTextRPC", {5, 1}},
      {"UpdateThumbnailsRPC", {1}},
      {"UpdateTimerHUDTextRPC", {12.5f}},
      {"ShowSummaryScreenRPC", {20.0f, 0}},
      {"CloseSummaryScreenRPC", {}},
      {"LoadNextStageRPC", {3}},
      {"DecrementScoreRPC", {1}},
      {"Retry", {}},
      {"MasterConnectedRpc", {}},
      {"ChangePropParentAndEnableRPC", {glassId, std::string("Glass_bottle (1)")}},
      {"SetPropPositionRPC", {glassId, rooms::Vec3{0, 0, 0}}},
      {"UnfreezeConstraintsRPC", {glassId}},
      {"RemoveObjectFromListRPC", {false, glassId}},
  };
  net->MasterConnected = false;
  for (const auto& [name, args] : masterCalls) {
    SendAndDeliver(*cid, name, args);
    EXPECT_TRUE(Rejected(name, 3, "only the master client sends it")) << name;
  }
  EXPECT_EQ(recorded.events, (std::vector<std::string>{"HideLobbyScreen", "StartMultiplayerAsNonMaster"}))
      << "no screen moved after the game started";
  EXPECT_TRUE(ui->times.empty());
  EXPECT_TRUE(ui->summaries.empty());
  EXPECT_TRUE(ui->updateLeaveTexts.empty());
  EXPECT_TRUE(ui->thumbnails.empty());
  EXPECT_FALSE(net->MasterConnected);
  EXPECT_EQ(GameScore::Value(), 0);
  EXPECT_FALSE(PropTagged(SmashStageType::Glass, "Glass").activeSelf());
}

TEST_F(Calls, UnknownNetworkIdsAndStageTypesAreRefusedAndLaterCallsStillRun) {
  InGameAsSecondPlayer();
  SendAndDeliver(*cid, "SmashGlassRPC", {12345});
  // This ID belongs to a real networked object, number 1 in the message below, so the refusal must
  // come from checking that the object is a prop and not merely that the ID is known.
  SendAndDeliver(*cid, "MoveObjectAwayRPC", {kMultiplayerConnectViewId, true});  // not a prop
  SendAndDeliver(*mia, "StartSmashStageRPC", {9});
  SendAndDeliver(*mia, "UpdateLeaveTextRPC", {5, 0});
  SendAndDeliver(*mia, "StartGameRPC", {-1});
  EXPECT_TRUE(Rejected("SmashGlassRPC", 3, "network ID 12345 names no prop of this game"));
  EXPECT_TRUE(Rejected("MoveObjectAwayRPC", 3, "network ID 1 names no prop of this game"));
  EXPECT_TRUE(Rejected("StartSmashStageRPC", 1, "stage type 9 has no stage"));
  EXPECT_TRUE(Rejected("UpdateLeaveTextRPC", 1, "stage type 0 has no stage"));
  EXPECT_TRUE(Rejected("StartGameRPC", 1, "stage type -1 has no stage"));
  EXPECT_TRUE(ui->updateLeaveTexts.empty());
  EXPECT_EQ(recorded.Count("ShowInitialPopup(-1)"), 0);

  // The same senders' next calls are handled.
  engine::GameObject& glass = PropTagged(SmashStageType::Glass, "Glass");
  SendAndDeliver(*cid, "SmashGlassRPC", {NetworkIdOf(glass)});
  EXPECT_TRUE(glass.GetComponent<engine::Rigidbody>()->isKinematic());
  // The marker is found by position, as the second child from the end: with five children that is
  // index 3. Adding or reordering children of the prop can make this line look at the wrong one.
  EXPECT_TRUE(glass.transform().GetChild(glass.transform().childCount() - 2).gameObject().activeSelf())
      << "the smash marker is on";
  // Stage types travel as plain integers. Here 2 becomes SmashStageType::Metal, and in the
  // UpdateLeaveTextRPC below the 2 reaches the UI as the name "Metal", while the 5 is passed on as
  // the number left.
  SendAndDeliver(*mia, "StartSmashStageRPC", {2});
  EXPECT_EQ(session->CurrentSmashStageType, SmashStageType::Metal);
  EXPECT_TRUE(log.Contains("Metal stage started", engine::LogLevel::Info));
  SendAndDeliver(*mia, "UpdateLeaveTextRPC", {5, 2});
  EXPECT_EQ(ui->updateLeaveTexts, (std::vector<std::pair<int, std::string>>{{5, "Metal"}}));
  SendAndDeliver(*mia, "StartGameRPC", {3});
  EXPECT_EQ(recorded.Count("ShowInitialPopup(3)"), 1);
}

TEST_F(Calls, CallsThatArriveAfterThisPlayerLeftItsGameChangeNothing) {
  InGameAsSecondPlayer();
  const int glassId = NetworkIdOf(PropTagged(SmashStageType::Glass, "Glass"));
  // The player quits to the room: the game scene goes, the others play on.
  e.scenes().UnloadSceneAsync("Level");
  e.Step();
  e.Step();
  EXPECT_FALSE(net->IsInGame());
  EXPECT_TRUE(net->isInRoom);
  SendAndDeliver(*mia, "ShowSummaryScreenRPC", {10.0f, 2});
  SendAndDeliver(*mia, "UpdateTimerHUDTextRPC", {3.5f});
  SendAndDeliver(*cid, "IncrementScoreRPC", {1});
  SendAndDeliver(*cid, "SmashGlassRPC", {glassId});
  for (const char* call : {"ShowSummaryScreenRPC", "UpdateTimerHUDTextRPC"})
    EXPECT_TRUE(Rejected(call, 1, "this player is not in a game")) << call;
  for (const char* call : {"IncrementScoreRPC", "SmashGlassRPC"})
    EXPECT_TRUE(Rejected(call, 3, "this player is not in a game")) << call;
  EXPECT_TRUE(ui->summaries.empty());
  EXPECT_TRUE(ui->times.empty());
  EXPECT_EQ(GameScore::Value(), 0);

  // The room's own calls still work, and so does the next game.
  SendAndDeliver(*mia, "Retry");
  EXPECT_EQ(recorded.Count("OnRetryButtonPressed(Mia,false)"), 1);
  SendAndDeliver(*mia, "LoadLevel", {true});
  EXPECT_TRUE(net->IsInGame());
  SendAndDeliver(*mia, "UpdateTimerHUDTextRPC", {39.9f});
  EXPECT_EQ(ui->times, (std::vector<float>{39.9f}));
}

TEST_F(Calls, AfterTheGameIsOverLateHitsChangeNothing) {
  InGameAsSecondPlayer();
  SendAndDeliver(*mia, "GameOver");
  // Cid hit before the game over reached it: the hit is dropped, and it is no fault of Cid's.
  SendAndDeliver(*cid, "IncrementScoreRPC", {1});
  EXPECT_FALSE(Rejected("IncrementScoreRPC", 3, "this player is not in a game"));
  EXPECT_EQ(net->callTally().rejected, 0);
  SendAndDeliver(*mia, "GameOver");
  // The master sent the game over: a hit of its own after it is out of a game.
  SendAndDeliver(*mia, "IncrementScoreRPC", {1});
  EXPECT_TRUE(Rejected("IncrementScoreRPC", 1, "this player is not in a game"));
  // Long after the game over, a hit from anyone is out of a game too.
  const double over = engine::Time::realtimeAsDouble();
  while (engine::Time::realtimeAsDouble() - over <= MultiplayerConnect::kLateCallSeconds) e.Step();
  SendAndDeliver(*cid, "IncrementScoreRPC", {1});
  EXPECT_TRUE(Rejected("IncrementScoreRPC", 3, "this player is not in a game"));
  EXPECT_EQ(net->callTally().rejected, 3) << "the second game over and the two hits";
  EXPECT_EQ(GameScore::Value(), 0);
  EXPECT_EQ(recorded.Count("GameOverAction(true)"), 1) << "one game ends once";
}

TEST_F(Calls, TheSendersOwnHandlerRunsAtOnceAndItsEchoIsNotRunAgain) {
  InGameAsMaster();
  net->Send<calls::UpdateTimerHUDTextRPC>(30.5f);
  net->Send<calls::IncrementScoreRPC>(1);
  EXPECT_EQ(ui->times, (std::vector<float>{30.5f})) << "before anything crossed the network";
  EXPECT_EQ(GameScore::Value(), 1);
  ASSERT_TRUE(Deliver([&] { return received.size() == 3 && cid->calls.size() == 3; }))
      << "LoadLevel, the timer and the score came back to their sender";
  EXPECT_EQ(cid->CallNames(),
            (std::vector<std::string>{"LoadLevel", "UpdateTimerHUDTextRPC", "IncrementScoreRPC"}));
  EXPECT_EQ(ui->times.size(), 1u);
  EXPECT_EQ(GameScore::Value(), 1);
  EXPECT_EQ(recorded.Count("StartMultiplayerAsMaster"), 1);

  // Outside a room nothing is sent and nothing runs here.
  net->DoLeaveRoom();
  ASSERT_TRUE(Deliver([&] { return !net->isInRoom; }));
  net->Send<calls::UpdateTimerHUDTextRPC>(10.0f);
  net->Send<calls::IncrementScoreRPC>(1);
  EXPECT_EQ(ui->times.size(), 1u);
  EXPECT_EQ(GameScore::Value(), 1);
}

TEST_F(Calls, TheMastersSpawnerPutsAPropOnEveryPeersBeltInOrder) {
  // The pools are made ready before the room: a master's stage start would also start spawning.
  SmashStage& stage = PrepareStage(SmashStageType::Glass);
  InGameAsMaster();
  const size_t waiting = stage.StageNonTargetProps->size();
  PlaceTrashOnBelt::Instance->GeneratePropNonTarget();

  ASSERT_TRUE(Deliver([&] { return cid->calls.size() == 5; }));
  EXPECT_EQ(cid->CallNames(),
            (std::vector<std::string>{"LoadLevel", "ChangePropParentAndEnableRPC", "SetPropPositionRPC",
                                      "UnfreezeConstraintsRPC", "RemoveObjectFromListRPC"}));
  const int id = *cid->calls[1].Get<int32_t>(0);
  engine::GameObject* prop = net->props().FindProp(id);
  ASSERT_NE(prop, nullptr);
  for (size_t i = 1; i < 5; ++i) {
    const platform::RemoteCallInfo& call = cid->calls[i];
    EXPECT_EQ(call.name == "RemoveObjectFromListRPC" ? *call.Get<int32_t>(1) : *call.Get<int32_t>(0), id);
  }
  EXPECT_EQ(*cid->calls[1].Get<std::string>(1), prop->name);
  EXPECT_EQ(platform::FromWire(*cid->calls[2].Get<rooms::Vec3>(1)), prop->transform().localPosition());
  EXPECT_FALSE(*cid->calls[4].Get<bool>(0)) << "a good prop leaves NonTargets";

  // The master's own copy went through the same handlers.
  EXPECT_TRUE(prop->activeSelf());
  EXPECT_EQ(prop->transform().parent(), &PropsOnBelt());
  EXPECT_TRUE(Unconstrained(*prop));
  EXPECT_EQ(stage.StageNonTargetProps->size(), waiting - 1);
  bool atASpawnPoint = false;
  for (const auto& point : ConveyorBeltManager::Instance->GeneratePoints)
    atASpawnPoint |=
        engine::Vector3::Distance(point->transform().position(), prop->transform().position()) < 1e-4f;
  EXPECT_TRUE(atASpawnPoint);
}

// Takes one prop through its full cycle as a non-master sees it: onto the belt, smashed, and back
// into its pool, with the return arriving from two senders.
TEST_F(Calls, ThePropCallsMoveAPropOntoTheBeltSmashItAndReturnItOnce) {
  InGameAsSecondPlayer();
  SmashStage& stage = PrepareStage(SmashStageType::Glass);
  // PrepareStage sets the flag back to true when it finishes, so multiplayer has to be switched on
  // again before the calls arrive.
  GameAssets::Current().IsSinglePlayer->Value = false;
  engine::GameObject& prop = *stage.StageNonTargetProps->front().get();
  const int id = NetworkIdOf(prop);
  const size_t waiting = stage.StageNonTargetProps->size();

  SendAndDeliver(*mia, "ChangePropParentAndEnableRPC", {id, prop.name});
  // The position is local to the prop's parent, so it follows the call that moves the prop under
  // PropsOnBelt.
  SendAndDeliver(*mia, "SetPropPositionRPC", {id, rooms::Vec3{0.25f, 0.5f, -1.0f}});
  SendAndDeliver(*mia, "UnfreezeConstraintsRPC", {id});
  SendAndDeliver(*mia, "RemoveObjectFromListRPC", {false, id});
  EXPECT_TRUE(prop.activeSelf());
  EXPECT_EQ(prop.transform().parent(), &PropsOnBelt());
  EXPECT_EQ(prop.transform().localPosition(), (engine::Vector3{0.25f, 0.5f, -1.0f}));
  EXPECT_TRUE(Unconstrained(prop));
  EXPECT_EQ(stage.StageNonTargetProps->size(), waiting - 1);

  // Cid's ball hit it: every peer shows the shatter, then the return comes twice (Cid and
  // another thrower both hit it) and puts it back once.
  SendAndDeliver(*cid, "SmashGlassRPC", {id});
  EXPECT_TRUE(prop.GetComponent<engine::Rigidbody>()->isKinematic());
  EXPECT_FALSE(prop.GetComponent<engine::CapsuleCollider>()->enabled());
  SendAndDeliver(*cid, "MoveObjectAwayRPC", {id, false});
  SendAndDeliver(*mia, "MoveObjectAwayRPC", {id, false});
  EXPECT_FALSE(prop.activeSelf());
  EXPECT_TRUE(FullyFrozen(prop));
  EXPECT_EQ(prop.transform().parent(), &stage.transform());
  // Counts this prop's handle instead of comparing list sizes. The removal took it to 0 and the
  // first return to 1; a second return that added it again would give 2.
  EXPECT_EQ(std::count(stage.StageNonTargetProps->begin(), stage.StageNonTargetProps->end(),
                       engine::Handle<engine::GameObject>(&prop)),
            1);
}

// The thrower's return can miss the master's ride: its ball hit the ride before, so it drops its
// return as a late one while its smash reaches the new ride, or the smash reaches the prop while it
// waits in its pool and the next spawn puts it on the belt smashed. Nothing else takes a smashed
// prop off the belt; the master returns it on every peer, once.
TEST_F(Calls, APropLeftSmashedOnTheMastersBeltGoesBackToItsPoolOnEveryPeer) {
  SmashStage& stage = PrepareStage(SmashStageType::Glass);
  InGameAsMaster();
  PropList& pool = *stage.StageNonTargetProps;
  const int master = net->client()->LocalActorNumber();
  const engine::Vector3 spawnPoint =
      ConveyorBeltManager::Instance->GeneratePoints.front()->transform().position();
  struct Case {
    const char* what;
    bool smashedInPool;
  };
  for (const Case c : {Case{"smashed on its ride", false}, Case{"smashed while waiting", true}}) {
    SCOPED_TRACE(c.what);
    engine::GameObject& prop = *pool.front().get();
    const int id = NetworkIdOf(prop);
    if (c.smashedInPool) SendAndDeliver(*cid, "SmashGlassRPC", {id});
    net->props().SpawnOnEveryPeer(prop, spawnPoint, /*isTarget=*/false);
    if (!c.smashedInPool) SendAndDeliver(*cid, "SmashGlassRPC", {id});
    ASSERT_EQ(prop.transform().parent(), &PropsOnBelt());
    ASSERT_TRUE(prop.GetComponent<engine::Rigidbody>()->isKinematic());

    const auto returnsFromMaster = [&] {
      return std::count_if(cid->calls.begin(), cid->calls.end(), [&](const platform::RemoteCallInfo& call) {
        return call.name == "MoveObjectAwayRPC" && call.senderActor == master && *call.Get<int32_t>(0) == id;
      });
    };
    e.RunGameSeconds(PropSync::kLeftSmashed + 1.0);
    EXPECT_FALSE(prop.activeSelf());
    EXPECT_EQ(prop.transform().parent(), &stage.transform());
    EXPECT_FALSE(prop.GetComponent<engine::Rigidbody>()->isKinematic()) << "whole again";
    EXPECT_EQ(std::count(pool.begin(), pool.end(), engine::Handle<engine::GameObject>(&prop)), 1);
    ASSERT_TRUE(Deliver([&] { return returnsFromMaster() == 1; })) << "every peer's belt lets it go";
    e.RunGameSeconds(PropSync::kLeftSmashed + 1.0);
    EXPECT_EQ(returnsFromMaster(), 1);
  }
}

// A smash returned it to Targets and the belt's end to NonTargets: the spawn takes it out of both,
// so the spawner never draws it while it rides.
TEST_F(Calls, APropListedInBothPoolsLeavesBothWhenTheMasterSpawnsIt) {
  SmashStage& stage = PrepareStage(SmashStageType::Glass);
  InGameAsMaster();
  engine::GameObject& prop = *stage.StageNonTargetProps->front().get();
  const engine::Handle<engine::GameObject> handle(&prop);
  AddToPool(*stage.StageTargetProps, handle);
  net->props().SpawnOnEveryPeer(prop,
                                ConveyorBeltManager::Instance->GeneratePoints.front()->transform().position(),
                                /*isTarget=*/false);
  EXPECT_EQ(prop.transform().parent(), &PropsOnBelt());
  EXPECT_EQ(std::count(stage.StageNonTargetProps->begin(), stage.StageNonTargetProps->end(), handle), 0);
  EXPECT_EQ(std::count(stage.StageTargetProps->begin(), stage.StageTargetProps->end(), handle), 0);
}

// The thrower's own return came in time: the master sends none of its own.
TEST_F(Calls, ASmashedPropWhoseReturnCameIsNotReturnedAgainByTheMaster) {
  SmashStage& stage = PrepareStage(SmashStageType::Glass);
  InGameAsMaster();
  engine::GameObject& prop = *stage.StageNonTargetProps->front().get();
  const int id = NetworkIdOf(prop);
  net->props().SpawnOnEveryPeer(prop,
                                ConveyorBeltManager::Instance->GeneratePoints.front()->transform().position(),
                                /*isTarget=*/false);
  SendAndDeliver(*cid, "SmashGlassRPC", {id});
  e.RunGameSeconds(MultiplayerConnect::kMoveObjectAwayDelay);
  SendAndDeliver(*cid, "MoveObjectAwayRPC", {id, false});
  ASSERT_FALSE(prop.activeSelf());
  e.RunGameSeconds(PropSync::kLeftSmashed + 1.0);
  EXPECT_FALSE(log.ContainsSubstring("was left smashed on the belt"));
  EXPECT_EQ(std::count(stage.StageNonTargetProps->begin(), stage.StageNonTargetProps->end(),
                       engine::Handle<engine::GameObject>(&prop)),
            1);
}

TEST_F(Calls, AnotherPlayersThrowFliesAsAFakeBallAndTheThrowersOwnIsNotShownTwice) {
  InGameAsSecondPlayer();
  engine::GameObject* camera = engine::FindWithTag("MainCamera");
  ASSERT_NE(camera, nullptr);
  const engine::Vector3 from = camera->transform().position();
  net->Send<calls::BallDirectionRPC>(0.0f, 0.0f, 1.0f, from.x, from.y, from.z, net->username);
  EXPECT_TRUE(engine::FindObjectsOfType<FakeBall>().empty()) << "this player's own throw";

  SendAndDeliver(*cid, "BallDirectionRPC", {0.0f, 0.0f, 1.0f, from.x, from.y, from.z, std::string("Cid")});
  EXPECT_TRUE(log.Contains("Sending ball", engine::LogLevel::Error));
  std::vector<FakeBall*> balls = engine::FindObjectsOfType<FakeBall>();
  ASSERT_EQ(balls.size(), 1u);
  engine::Handle<FakeBall> ball(balls[0]);
  EXPECT_EQ(ball->direction, (engine::Vector3{0, 0, 1}));
  e.RunFrames(30);  // half a second at 30 m/s
  ASSERT_TRUE(ball);
  EXPECT_NEAR(ball->transform().position().z - from.z, 15.0f, 0.6f);
  e.RunFrames(15);
  EXPECT_FALSE(ball) << "gone once it is 20 m from the camera";

  // Thrown from farther than 20 m away, it goes in its first frame.
  SendAndDeliver(*cid, "BallDirectionRPC",
                 {0.0f, 0.0f, 1.0f, from.x + 25, from.y, from.z, std::string("Cid")});
  e.Step();
  EXPECT_TRUE(engine::FindObjectsOfType<FakeBall>().empty());
}

TEST_F(Calls, EachPlayersMarkerFollowsItsCameraOnTheOthersScreensAndGoesWithTheGame) {
  InGameAsMaster();
  engine::GameObject* marker =
      net->InstantiateNetworked("PlayerObject", {0, 0, 0}, engine::Quaternion::Identity());
  ASSERT_NE(marker, nullptr);
  const int viewId = NetworkIdOf(*marker);
  EXPECT_EQ(viewId, 1001) << "the first of this player's own network IDs";
  MovePlayerObject::Instance->MoveObjectToCamera(marker);
  ASSERT_TRUE(Deliver([&] { return cid->client->FindView(viewId) != nullptr; }));
  engine::GameObject& copy = cid->client->FindView(viewId)->gameObject();
  EXPECT_NE(&copy, marker);

  const engine::Vector3 cameraAt = engine::FindWithTag("MainCamera")->transform().position();
  e.RunFrames(12);  // the marker sits at the camera and its position goes out
  EXPECT_EQ(marker->transform().position(), cameraAt);
  ASSERT_TRUE(Deliver([&] { return copy.transform().position() == cameraAt; }));

  // A position for this marker from anyone but its creator is refused.
  cid->client->SendRemoteCall(viewId, "PlayerPositionRPC", {rooms::Vec3{9, 9, 9}});
  ASSERT_TRUE(Deliver([&] { return log.ContainsSubstring("PlayerMarkerSync: ignored a position"); }));
  EXPECT_EQ(copy.transform().position(), cameraAt);

  engine::Handle<engine::GameObject> copyHandle(&copy);
  engine::Handle<engine::GameObject> markerHandle(marker);
  net->Send<calls::GameOver>();
  e.Step();
  EXPECT_FALSE(markerHandle) << "the game over takes this player's marker";
  ASSERT_TRUE(e.RunUntil([&] { return !copyHandle; }, 1 << 20)) << "and every other peer's copy of it";
}

TEST_F(Calls, AMasterWhoseConnectionDropsPlaysItsGameToTheEndAlone) {
  InGameAsMaster();
  server->Stop();
  ASSERT_TRUE(Deliver([&] { return log.Contains("Disconnected", engine::LogLevel::Error); }));
  EXPECT_FALSE(net->isInRoom);
  EXPECT_TRUE(net->IsMasterClient()) << "it still runs its own game";
  net->Send<calls::UpdateTimerHUDTextRPC>(12.0f);
  EXPECT_EQ(ui->times, (std::vector<float>{12.0f}));
  net->Send<calls::GameOver>();
  EXPECT_EQ(recorded.Count("GameOverAction(true)"), 1) << "the game reaches its end screen";
  EXPECT_FALSE(net->IsMasterClient());
  net->Send<calls::UpdateTimerHUDTextRPC>(11.0f);
  EXPECT_EQ(ui->times.size(), 1u) << "after its game nothing runs any more";
}

}  // namespace
}  // namespace game::testing

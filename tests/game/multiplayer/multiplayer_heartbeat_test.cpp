// The master client's heartbeat, the other players' watch of it, and a master that leaves half-way.
// The heartbeat and the watch wait in real time, which the virtual clock advances with the frames.
#include "tests/game/multiplayer/multiplayer_fixture.h"

namespace game::testing {
namespace {

using Heartbeat = MultiplayerFixture;

constexpr int kFramesPerBeat = 54;  // 0.9 s at 60 frames a second

TEST_F(Heartbeat, TheMasterBeatsEvery900MsUntilItsGameEnds) {
  InGameAsMaster();
  net->SendMasterConnected();
  EXPECT_TRUE(log.Contains("RPC Master Is Connected", engine::LogLevel::Error)) << "the first beat, at once";
  e.RunFrames(4 * kFramesPerBeat + 2);
  ASSERT_TRUE(Deliver([&] { return cid->Count("MasterConnectedRpc") == 5; }));

  net->Send<calls::GameOver>();
  e.RunFrames(10 * kFramesPerBeat);
  net->Send<calls::Retry>();  // the next call this player sends: everything before it has arrived
  ASSERT_TRUE(Deliver([&] { return cid->Count("Retry") == 1; }));
  EXPECT_EQ(cid->Count("MasterConnectedRpc"), 5) << "no beat after the game over";

  // The next game beats again, once per beat: the old loop does not come back with it.
  net->Send<calls::LoadLevel>(true);
  net->SendMasterConnected();
  e.RunFrames(kFramesPerBeat + 2);
  net->Send<calls::Retry>();
  ASSERT_TRUE(Deliver([&] { return cid->Count("Retry") == 2; }));
  EXPECT_EQ(cid->Count("MasterConnectedRpc"), 7);
}

TEST_F(Heartbeat, TheWatchShowsConnectionLostWhenTheMasterGoesSilentAndStopsWithTheRoom) {
  InGameAsSecondPlayer();
  net->CheckForConnection();
  for (int beat = 0; beat < 8; ++beat) {
    SendAndDeliver(*mia, "MasterConnectedRpc");
    e.RunFrames(kFramesPerBeat);
  }
  EXPECT_EQ(recorded.connectionLostShown, 0);
  EXPECT_GE(log.Count(" Master Is Connected"), 3);

  // Silence: within two checks the dialog opens, and again at every check after.
  e.RunFrames(2 * 120 + 1);
  EXPECT_GE(recorded.connectionLostShown, 1);
  const int shown = recorded.connectionLostShown;
  e.RunFrames(2 * 120);
  EXPECT_GT(recorded.connectionLostShown, shown);

  // The beat comes back: the watch sees it at its next check.
  const int connectedLines = log.Count(" Master Is Connected");
  SendAndDeliver(*mia, "MasterConnectedRpc");
  e.RunFrames(121);
  EXPECT_EQ(log.Count(" Master Is Connected"), connectedLines + 1);

  // Leaving the room ends the watch: nothing of the old room fires in the menu.
  net->DoLeaveRoom();
  ASSERT_TRUE(Deliver([&] { return !net->isInRoom; }));
  const int finalShown = recorded.connectionLostShown;
  const int finalLines = log.Count(" Master Is Connected");
  e.RunFrames(10 * 120);
  EXPECT_EQ(recorded.connectionLostShown, finalShown);
  EXPECT_EQ(log.Count(" Master Is Connected"), finalLines);
}

TEST_F(Heartbeat, TheWatchEndsWithTheGameAndANewGameStartsWithAFreshCheck) {
  InGameAsSecondPlayer();
  net->CheckForConnection();
  e.RunFrames(130);  // one check passed (the start), the second found no beat
  EXPECT_EQ(recorded.connectionLostShown, 1);
  SendAndDeliver(*mia, "GameOver");
  e.RunFrames(10 * 120);
  EXPECT_EQ(recorded.connectionLostShown, 1) << "no watch after the game over";

  SendAndDeliver(*mia, "LoadLevel", {true});
  net->CheckForConnection();
  e.RunFrames(60);
  EXPECT_EQ(recorded.connectionLostShown, 1) << "the first check of a game passes";
}

TEST_F(Heartbeat, WhenTheMasterDropsTheNextPlayerIsMasterAndTheOthersSeeTheGameLost) {
  GameAssets::Current().IsSinglePlayer->Value = false;
  mia = &OtherCreates("Mia", "Game");
  cid = &OtherJoins("Cid", "Game");
  Connect("Ann");
  JoinRoomAndWait("Game");
  CountReceivedCalls();
  SendAndDeliver(*mia, "LoadLevel", {true});
  net->CheckForConnection();
  SendAndDeliver(*cid, "UpdateTimerHUDTextRPC", {20.0f});
  EXPECT_TRUE(Rejected("UpdateTimerHUDTextRPC", 2, "only the master client sends it"));

  (*mia)->DropConnectionSilently();  // the master's game crashed half-way
  ASSERT_TRUE(Deliver([&] { return net->MasterClientName() == "Cid"; })) << "the next joiner is master";
  EXPECT_TRUE(log.Contains("MultiplayerConnect: Cid is the master client now", engine::LogLevel::Info));
  EXPECT_FALSE(net->IsMasterClient());
  SendAndDeliver(*cid, "UpdateTimerHUDTextRPC", {20.0f});
  EXPECT_EQ(ui->times, (std::vector<float>{20.0f})) << "the new master's calls are taken";

  e.RunFrames(5 * 60);
  EXPECT_GE(recorded.connectionLostShown, 1) << "no one beats any more: the dialog tells the player";
}

TEST_F(Heartbeat, WhenTheMasterLeavesThisPlayerCanBecomeMaster) {
  GameAssets::Current().IsSinglePlayer->Value = false;
  mia = &OtherCreates("Mia", "Game");
  Connect("Ann");
  JoinRoomAndWait("Game");
  cid = &OtherJoins("Cid", "Game");
  EXPECT_FALSE(net->IsMasterClient());
  ASSERT_TRUE((*mia)->LeaveRoom());
  ASSERT_TRUE(Deliver([&] { return net->IsMasterClient(); }));
  EXPECT_EQ(net->MasterClientName(), "Ann");

  // As master it runs the game: its calls run here at once and reach the others.
  net->Send<calls::LoadLevel>(true);
  EXPECT_EQ(recorded.Count("StartMultiplayerAsMaster"), 1);
  net->Send<calls::GameOver>();
  EXPECT_EQ(recorded.Count("GameOverAction(true)"), 1);
  ASSERT_TRUE(Deliver([&] { return cid->Count("GameOver") == 1; }));
  EXPECT_EQ(cid->calls.back().senderActor, 2);
}

}  // namespace
}  // namespace game::testing

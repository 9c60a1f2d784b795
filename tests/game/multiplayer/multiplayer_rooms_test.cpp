// The network session's connection life against a real room server: connecting, regions, the
// lobby, creating, joining and leaving rooms, and passwords that only the server sees.
#include "engine/storage/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/multiplayer/player_names_panel.h"
#include "game/multiplayer/room_settings.h"
#include "game/scenes/game_screens_builder.h"
#include "game/ui/ui_base_screen.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "platform/rooms/disconnect_cause.h"
#include "tests/game/multiplayer/multiplayer_fixture.h"
#include "tests/game/multiplayer/silent_room_server.h"

namespace game::testing {
namespace {

using Rooms = MultiplayerFixture;

TEST_F(Rooms, ConnectsWithTheGameVersionJoinsTheLobbyAndTakesItsPlayerName) {
  bool connected = false;
  std::vector<std::string> failures;
  // The return value only tells whether a connection is up already: false here, true for the
  // second attempt below. The result of a new attempt comes through the two actions, which run
  // while Deliver services the client.
  EXPECT_FALSE(net->ConnectToServer(
      "Ann", 0, [&] { connected = true; }, [&](const std::string& cause) { failures.push_back(cause); }))
      << "not connected yet when the call returns";
  // Nothing has serviced the client since the call above, so no lobby join can be missed by
  // installing the counter this late.
  CountLobbyJoins();
  ASSERT_TRUE(Deliver([&] { return lobbyJoins > 0; }));
  EXPECT_TRUE(connected);
  EXPECT_TRUE(failures.empty());
  EXPECT_TRUE(net->IsConnected());
  EXPECT_TRUE(net->ConnectToServer("Ann", 0)) << "a second attempt reports the connection it has";
  EXPECT_EQ(net->client()->playerName(), "Ann");
  EXPECT_FALSE(net->IsMasterClient()) << "in no room, no one is master";

  // Players meet only players of the same game version: a "v2" client sees no room of ours.
  CreateRoom("Versions");
  OtherPlayer& same = Other("Same");
  // Both clients use region 0, as the game does, so the version string alone decides what each one
  // sees: "Same" keeps the default "v1" and lists one room, "Older" passes "v0" and lists none.
  OtherPlayer& older = Other("Older", 0, "v0");
  // Read without a further wait: Other() returns once the lobby is joined, and the room list has
  // to be there by then.
  EXPECT_EQ(same->RoomList().size(), 1u);
  EXPECT_TRUE(older->RoomList().empty());
}

TEST_F(Rooms, AFailedConnectionReportsTheCauseByName) {
  std::string cause;
  // The success action may be null. Code 4 is one that IsRoomRegion rejects.
  net->ConnectToServer("Ann", 4, nullptr, [&](const std::string& c) { cause = c; });  // no region 4
  ASSERT_TRUE(Deliver([&] { return !cause.empty(); }));
  EXPECT_EQ(cause, "ServerRefused");
  EXPECT_FALSE(net->IsConnected());
  // Without a failure action the cause is logged.
  net->ConnectToServer("Ann", 4);
  ASSERT_TRUE(Deliver([&] { return log.Contains("ServerRefused", engine::LogLevel::Error); }));
}

TEST_F(Rooms, CreatingARoomMakesThisPlayerItsMasterAndOwner) {
  Connect("Ann");
  CreateRoom("Glassworks");
  // The action given to CreateNewRoom runs once, with the owner's name and whether that owner is
  // this player.
  ASSERT_EQ(recorded.joinedRooms.size(), 1u);
  EXPECT_EQ(recorded.joinedRooms[0], (std::pair<std::string, bool>{"Ann", true}));
  EXPECT_TRUE(net->IsMasterClient());
  EXPECT_TRUE(net->isInRoom);
  EXPECT_EQ(net->RoomName(), "Glassworks");

  OtherPlayer& bob = OtherJoins("Bob", "Glassworks");
  // Bob reads the owner from a room property, so the game must have stored it there when it made
  // the room.
  EXPECT_EQ(bob->GetRoomPropertyText("owner"), "Ann");
  EXPECT_EQ(bob->roomMaxPlayers(), 5);
  ASSERT_TRUE(Deliver([&] { return net->PlayerNames().size() == 2; }));
  // Deliver services the clients but runs no frame. The names arrive with the packets, while the
  // refresh that reports the count to the UI needs this step.
  e.Step();  // the player list is refreshed once a frame
  EXPECT_EQ(net->PlayerNames(), (std::vector<std::string>{"Ann", "Bob"}));
  ASSERT_FALSE(recorded.playerCounts.empty());
  EXPECT_EQ(recorded.playerCounts.back(), 2);
}

TEST_F(Rooms, JoiningARoomWithoutPasswordSucceedsAtOnceAndStopsTheTimer) {
  OtherCreates("Carl", "Open");
  Connect("Ann");
  JoinRoomAndWait("Open");
  ASSERT_EQ(recorded.joinedRooms.size(), 1u);
  EXPECT_EQ(recorded.joinedRooms[0], (std::pair<std::string, bool>{"Carl", false}));
  EXPECT_FALSE(net->IsMasterClient());
  EXPECT_EQ(recorded.Count("HideLobbyScreen"), 1) << "the join hides the lobby while it waits";
  // 61 game seconds, one more than the 60 the fixture sets for the join timer: a timer still
  // running would have prompted by now.
  e.RunGameSeconds(kJoinTimer + 1);
  EXPECT_TRUE(recorded.passwordPrompts.empty()) << "the timer was stopped by the join";
  EXPECT_TRUE(net->isInRoom);
}

TEST_F(Rooms, RefusedJoinsReachTheFailureActionWithTheServicesMessage) {
  // The reference stays good while more players are added: the list holds pointers, so its growth
  // moves those and not the players.
  OtherPlayer& carl = OtherCreates("Carl", "Small");
  // Carl and these four make five, the limit OtherCreates gives the room. OtherJoins waits until
  // each is inside, so the room is full before Ann asks.
  for (const char* name : {"P2", "P3", "P4", "P5"}) OtherJoins(name, "Small");
  Connect("Ann");
  JoinRoom("Small");
  ASSERT_TRUE(Deliver([&] { return recorded.failures.size() == 1; }));
  EXPECT_EQ(recorded.failures[0], "The room is full.") << "a sixth player is refused";
  // Sent right after a refusal: an answered join, even a refused one, leaves the client free to
  // try the next.
  JoinRoom("Nowhere");
  ASSERT_TRUE(Deliver([&] { return recorded.failures.size() == 2; }));
  EXPECT_EQ(recorded.failures[1], "No room has this name.");
  // One run past the timer covers both joins, since neither refusal may leave its timer behind.
  e.RunGameSeconds(kJoinTimer + 1);
  EXPECT_TRUE(recorded.passwordPrompts.empty()) << "a refusal stops the join timer";
  EXPECT_FALSE(net->isInRoom);
  EXPECT_TRUE(carl->InRoom());
}

// Multiplayer pressed again while the last connection is still going down (a slow link): the new
// connection is made once the old one is down, and its answer ends the wait.
TEST_F(Rooms, AConnectAskedForWhileDisconnectingIsMadeOnceTheConnectionIsDown) {
  Connect("Ann");
  net->Disconnect();
  // Disconnect only starts the closing. If the state had moved on already, the next call would be
  // an ordinary connect and the wait would go untested.
  ASSERT_EQ(net->client()->state(), platform::RoomClientState::Disconnecting);
  bool connected = false;
  std::string failed;
  net->ConnectToServer(
      "Ann", 0, [&] { connected = true; }, [&](const std::string& cause) { failed = cause; });
  // Either answer ends the wait, so a failed connect shows its cause below instead of running into
  // Deliver's limit of ten real seconds.
  ASSERT_TRUE(Deliver([&] { return connected || !failed.empty(); })) << "the wait never ends";
  EXPECT_TRUE(connected) << failed;
  EXPECT_TRUE(net->IsConnected());
}

TEST_F(Rooms, AWrongPasswordAsksForThePasswordThenTheSecondWrongOneFailsWithTheServicesReason) {
  OtherPlayer& carl = OtherCreates("Carl", "Locked", "s3cret");
  // The server keeps the password to itself: nobody in the room or the lobby reads it.
  EXPECT_FALSE(carl->GetRoomProperty("password"));
  // A player in the lobby learns that the room has a password, not what it is.
  OtherPlayer& lurker = Other("Lurker");
  ASSERT_EQ(lurker->RoomList().size(), 1u);
  EXPECT_TRUE(lurker->RoomList()[0].hasPassword);

  // A real popup and menu, both hidden at first, give a timeout dialog something to open: if they
  // are still hidden later, none was shown.
  UIPopup& popup = AddPopup();
  auto& menu = engine::GameObject::Create("Menu").AddComponent<UIMenu>();
  menu.Hide();
  ui->MainMenuScreen = engine::Handle<UIMenu>(&menu);

  Connect("Ann");
  JoinRoom("Locked");  // a row of the room list joins with an empty password
  // Deliver moves no game time, so this prompt can only come from the server's refusal and not
  // from the join timer.
  ASSERT_TRUE(Deliver([&] { return !recorded.passwordPrompts.empty(); }));
  EXPECT_EQ(recorded.passwordPrompts, (std::vector<std::string>{"Locked"}));
  EXPECT_TRUE(recorded.failures.empty());
  EXPECT_FALSE(net->isInRoom);
  // The server runs in this process and the fixture sends its log lines to the engine log, so
  // these checks cover the server's lines as well as the game's.
  EXPECT_TRUE(log.ContainsSubstring("event=wrong_room_password"));
  EXPECT_TRUE(log.ContainsSubstring("room=Locked"));
  EXPECT_FALSE(log.ContainsSubstring("s3cret")) << "no password in any log line";

  // The prompt's "Confirm" marks the password as tried and joins with what was typed.
  recorded.hasAlreadyTriedToJoinRoom = true;
  std::string typed = "guess";
  JoinRoom("Locked", std::move(typed));
  // With the flag set, the same refusal goes to the failure action instead of to a prompt.
  ASSERT_TRUE(Deliver([&] { return !recorded.failures.empty(); }));
  EXPECT_EQ(recorded.failures, (std::vector<std::string>{"The password is wrong."}))
      << "the service's reason";
  EXPECT_EQ(recorded.passwordPrompts.size(), 1u) << "no second prompt";
  EXPECT_FALSE(popup.IsVisible()) << "no \"Timeout\": the join was answered";
  EXPECT_FALSE(menu.IsVisible());
  // The game cleared the flag through ClearHasAlreadyTriedToJoinRoom. Were it left set, the next
  // wrong password would fail at once without asking.
  EXPECT_FALSE(recorded.hasAlreadyTriedToJoinRoom) << "the next join starts with a prompt again";
  EXPECT_FALSE(log.ContainsSubstring("guess"));
  EXPECT_FALSE(net->isInRoom);
  e.RunGameSeconds(kJoinTimer + 1);
  EXPECT_FALSE(popup.IsVisible()) << "a refusal stops the join timer";

  JoinRoom("Locked");  // the room's row again: its prompt again
  ASSERT_TRUE(Deliver([&] { return recorded.passwordPrompts.size() == 2; }));

  // Three refusals (empty, "guess", empty again) do not keep the right password from working on
  // the same connection.
  JoinRoomAndWait("Locked", "s3cret");
  EXPECT_EQ(recorded.joinedRooms.back(), (std::pair<std::string, bool>{"Carl", false}));
}

TEST_F(Rooms, AJoinThatNeverCompletesAsksForThePasswordAfterTheTimer) {
  SilentRoomServer silent;
  ASSERT_NE(silent.port(), 0);
  // The silent server needs servicing under both clocks: the pump does it while frames run,
  // alsoService while Deliver waits with the frames standing still.
  e.AddPump([&silent] { silent.Service(); });
  alsoService = [&silent] { silent.Service(); };
  UseFreshConnection({{"rooms.port", std::to_string(silent.port())}});
  Connect("Ann");
  JoinRoom("Slow");
  // The timer counts game time and Connect used none, so this stops at 59 of 60 seconds with no
  // prompt. The two seconds after it reach 61, and the prompt is there.
  e.RunGameSeconds(kJoinTimer - 1);
  EXPECT_TRUE(recorded.passwordPrompts.empty());
  e.RunGameSeconds(2);
  EXPECT_EQ(recorded.passwordPrompts, (std::vector<std::string>{"Slow"}));
  // Still one join: the timer asks for the password without sending another.
  EXPECT_EQ(silent.joinsIgnored(), 1);

  // The join the server never answered is still on its way: a second one is refused here.
  recorded.hasAlreadyTriedToJoinRoom = true;
  JoinRoom("Slow", "typed");
  // Checked without Deliver: the client refuses by itself, inside the JoinRoom call, because the
  // server would never answer.
  ASSERT_EQ(recorded.failures.size(), 1u);
  EXPECT_EQ(recorded.failures[0], "The last join is still unanswered.");
}

TEST_F(Rooms, ACreationCutOffByALostConnectionReportsItInsteadOfWaiting) {
  Connect("Ann");
  std::vector<std::string> refusals;
  // Called directly because the CreateRoom helper passes no failure action and insists that the
  // room gets made.
  net->CreateNewRoom(
      "Far", "",
      [this](const std::string& owner, bool isOwner) { recorded.joinedRooms.emplace_back(owner, isOwner); },
      [&refusals](const std::string& message) { refusals.push_back(message); });
  server->Stop();  // says goodbye to every player before the room is made, or just after
  ASSERT_TRUE(Deliver([&] { return !net->IsConnected(); }));
  // The creation and the shutdown race, and both outcomes are correct. Only the one where the
  // creation was cut off has a message to check.
  if (!recorded.joinedRooms.empty()) GTEST_SKIP() << "the creation won the race with the shutdown";
  EXPECT_EQ(refusals, std::vector<std::string>{"The connection to the room service was lost."});
}

// A server that is stopped says so; outside a game the player is told in its words, not with a timeout.
TEST_F(Rooms, AServerGoingAwayIsToldToThePlayerInItsOwnWords) {
  std::vector<std::string> told;
  // InstallUi leaves this callback out, so the test sets its own. It has to be in place before the
  // server stops.
  net->screens.ShowServerGoingAway = [&told](const std::string& message) { told.push_back(message); };
  Connect("Ann");
  server->Stop();
  ASSERT_TRUE(Deliver([&] { return !net->IsConnected(); }));
  EXPECT_TRUE(net->ServerWentAway());
  // Comparing the whole list also proves that the message was shown once only.
  EXPECT_EQ(told, std::vector<std::string>{
                      platform::DisconnectCauseMessage(platform::DisconnectCause::ServerShutdown)});
}

TEST_F(Rooms, AJoinCutOffByALostConnectionReportsItInsteadOfWaiting) {
  OtherCreates("Carl", "Far");
  Connect("Ann");
  JoinRoom("Far");
  server->Stop();  // says goodbye to every player before the join is answered, or just after
  ASSERT_TRUE(Deliver([&] { return !net->IsConnected(); }));
  if (net->joinedRoom) GTEST_SKIP() << "the join won the race with the shutdown";
  // Read without another wait: the failure must have been reported by the time IsConnected turns
  // false.
  ASSERT_EQ(recorded.failures.size(), 1u);
  EXPECT_EQ(recorded.failures[0], "The connection to the room service was lost.");
  // The lost connection must stop the join timer too, or a password prompt would open for a room
  // that can no longer be reached.
  e.RunGameSeconds(kJoinTimer + 1);
  EXPECT_TRUE(recorded.passwordPrompts.empty());
}

TEST_F(Rooms, ANonMasterLeavesAloneAndTheMastersLeaveTakesEveryoneOut) {
  OtherPlayer& carl = OtherCreates("Carl", "Hall");
  Connect("Ann");
  JoinRoomAndWait("Hall");
  net->DoLeaveRoom();
  EXPECT_TRUE(log.Contains("LeaveRoom()", engine::LogLevel::Error));
  // No wait since DoLeaveRoom: the handler runs inside that call, before the server has confirmed
  // anything.
  EXPECT_EQ(recorded.Count("OnLeftRoomRPC"), 1);
  // Waiting for Carl's list to shrink as well gives a "LeaveRoom" call sent by mistake time to
  // reach him before his calls are counted.
  ASSERT_TRUE(Deliver([&] { return !net->isInRoom && carl->PlayerList().size() == 1; }));
  EXPECT_EQ(carl.Count("LeaveRoom"), 0) << "another player's leave is its own";
  EXPECT_TRUE(carl->InRoom());

  // Back in the lobby, the game makes its own room; its leave sends "LeaveRoom" to all.
  ASSERT_TRUE(Deliver([&] { return net->client()->inLobby(); }));
  CreateRoom("Mine");
  OtherPlayer& bob = OtherJoins("Bob", "Mine");
  net->DoLeaveRoom();
  EXPECT_EQ(recorded.Count("OnLeftRoomRPC"), 2) << "the master's own handler ran at once";
  ASSERT_TRUE(Deliver([&] { return bob.Count("LeaveRoom") == 1; }));
  // Actor numbers belong to a room: Ann is 1 here because she made "Mine", although she came
  // second into "Hall".
  EXPECT_EQ(bob.calls.back().senderActor, 1);
}

// The room's maker goes and another player takes over: those in the room see the new master named
// as the owner, and so does a player who joins afterwards.
TEST_F(Rooms, WhenTheOwnerGoesTheMasterWhoTookOverIsNamedTheOwner) {
  OtherPlayer& carl = OtherCreates("Carl", "Hall");
  OtherPlayer& bob = OtherJoins("Bob", "Hall");
  ASSERT_TRUE(carl->LeaveRoom());
  // Ann may join only after the handover, so that she meets a room whose maker is gone and whose
  // master is Bob.
  ASSERT_TRUE(Deliver([&] { return bob->IsMasterClient(); }));
  Connect("Ann");
  JoinRoomAndWait("Hall");
  // The room was made with its owner property set to "Carl". A player who joins now must be given
  // the present owner instead.
  EXPECT_EQ(recorded.joinedRooms.back(), (std::pair<std::string, bool>{"Bob", false}))
      << "not the maker, who has left";

  ASSERT_TRUE(bob->LeaveRoom());
  // Ann is the last one in the room and becomes its master. She hears of it through ShowRoomOwner,
  // since the join action has already run.
  ASSERT_TRUE(Deliver([&] { return recorded.Count("ShowRoomOwner(Ann)") == 1; }));
  EXPECT_TRUE(net->IsMasterClient());
}

TEST_F(Rooms, TheMastersLeaveCallMakesThisPlayerLeave) {
  OtherPlayer& carl = OtherCreates("Carl", "Hall");
  Connect("Ann");
  JoinRoomAndWait("Hall");
  // SendAndDeliver waits on the calls recorded here. Without this line its wait would run out.
  CountReceivedCalls();
  SendAndDeliver(carl, "LeaveRoom");
  // The call is recorded before the game handles it, but Deliver looks at its condition only after
  // Service has returned, so the handler has run by now.
  EXPECT_EQ(recorded.Count("OnLeftRoomRPC"), 1);
  EXPECT_TRUE(log.Contains("LeaveRoom()", engine::LogLevel::Error));
  ASSERT_TRUE(Deliver([&] { return !net->isInRoom; }));
  EXPECT_TRUE(net->IsConnected()) << "leaving a room keeps the connection; the UI disconnects";
  net->Disconnect();
  // IsConnected turns false at once, while the "Disconnected" line comes only after the client has
  // been serviced further.
  EXPECT_FALSE(net->IsConnected());
  EXPECT_TRUE(Deliver([&] { return log.Contains("Disconnected", engine::LogLevel::Error); }));
}

TEST_F(Rooms, TheChosenRegionIsWhereTheRoomIsMade) {
  Connect("Ann", 3);  // jp
  CreateRoom("Far");
  OtherPlayer& near = Other("Near", 0);
  OtherPlayer& there = Other("There", 3);
  EXPECT_TRUE(near->RoomList().empty()) << "another region has its own rooms";
  ASSERT_EQ(there->RoomList().size(), 1u);
  EXPECT_EQ(there->RoomList()[0].name, "Far");
  // The list must be empty even though the room exists in Ann's own region.
  EXPECT_EQ(net->RoomList().size(), 0u) << "a player in a room is in no lobby";
}

TEST_F(Rooms, TheBestRegionIsTheOneWhoseServerAnswers) {
  // Every region on a dead port but us, whose server answers: us is best.
  UseFreshConnection({{"rooms.port", "1"}, {"rooms.us.port", std::to_string(server->port())}});
  net->ConnectToServer("Ann", MultiplayerConnect::kBestRegion);
  CountLobbyJoins();
  // Frames run during this wait, unlike in Deliver, and the client is serviced by hand inside the
  // condition. The Connect helper would hold game time still.
  ASSERT_TRUE(e.RunUntil(
      [&] {
        net->client()->Service(1);
        return lobbyJoins > 0;
      },
      100000));
  // 1 is the code of "us": the choice replaces kBestRegion with a real region.
  EXPECT_EQ(net->client()->preferredRegion(), 1);
  CreateRoom("Best");
  // This client asks for region 1 outright, so seeing the room proves that the game made it there
  // and did not merely report that region.
  OtherPlayer& us = Other("Us", 1);
  EXPECT_EQ(us->RoomList().size(), 1u);
}

TEST(RoomSettings, ServersPerRegionAndTheJoinTimerComeFromSettingsWithSafeDefaults) {
  engine::LogCapture log;
  engine::Settings& settings = engine::Settings::Instance();
  // Settings is one object for the whole process and this test has no fixture to reset it, so it
  // clears it at both ends.
  settings.Reset();
  RoomServiceSettings defaults = ReadRoomServiceSettings();
  EXPECT_EQ(defaults.client.server.host, "127.0.0.1");
  EXPECT_EQ(defaults.client.server.port, 5055);
  EXPECT_TRUE(defaults.client.regionServers.empty());
  EXPECT_FLOAT_EQ(defaults.joinRoomTimer, kDefaultJoinRoomTimer);

  settings.Set("rooms.host", "rooms.example");
  settings.Set("rooms.port", "6000");
  // Each region sets only half of its address. The missing half comes from the general setting:
  // asia (2) keeps port 6000, ru (11) keeps the host "rooms.example".
  settings.Set("rooms.asia.host", "asia.example");
  settings.Set("rooms.ru.port", "7011");
  settings.Set("rooms.joinTimer", "8.5");
  RoomServiceSettings set = ReadRoomServiceSettings();
  EXPECT_EQ(set.client.server.host, "rooms.example");
  EXPECT_EQ(set.client.server.port, 6000);
  ASSERT_EQ(set.client.regionServers.size(), 2u);
  EXPECT_EQ(set.client.regionServers[2].host, "asia.example");
  EXPECT_EQ(set.client.regionServers[2].port, 6000);
  EXPECT_EQ(set.client.regionServers[11].host, "rooms.example");
  EXPECT_EQ(set.client.regionServers[11].port, 7011);
  EXPECT_FLOAT_EQ(set.joinRoomTimer, 8.5f);

  // 70000 is above 65535, the highest port, and a timer of 0 is refused as well. Both fall back to
  // the built-in defaults, not to the 6000 and 8.5 read before.
  settings.Set("rooms.port", "70000");
  settings.Set("rooms.joinTimer", "0");
  RoomServiceSettings bad = ReadRoomServiceSettings();
  EXPECT_EQ(bad.client.server.port, 5055);
  EXPECT_FLOAT_EQ(bad.joinRoomTimer, kDefaultJoinRoomTimer);
  EXPECT_TRUE(log.ContainsSubstring("Setting \"rooms.port\" is not a port: 70000"));
  EXPECT_TRUE(log.ContainsSubstring("Setting \"rooms.joinTimer\" is out of range"));
  settings.Reset();
}

TEST(RoomSettings, RegionNamesAndCodes) {
  EXPECT_EQ(RegionCode("eu"), 0);
  EXPECT_EQ(RegionCode("us"), 1);
  EXPECT_EQ(RegionCode("in"), 10);
  EXPECT_EQ(RegionCode("ru"), 11);
  // Codes are looked up by exact case. A failed lookup must differ from 0, which is the valid code
  // of "eu".
  EXPECT_FALSE(RegionCode("EU"));
  EXPECT_TRUE(IsRoomRegion(8));
  // The codes have a gap: 3 and 8 are regions but 4 is not, so checking for 0 to 11 would not be
  // enough.
  EXPECT_FALSE(IsRoomRegion(4));
}

}  // namespace
}  // namespace game::testing

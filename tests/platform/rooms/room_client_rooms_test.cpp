// Lobby, rooms, passwords, the master client and properties, with a real server and clients.
#include <algorithm>
#include <set>

#include "tests/platform/rooms/room_test_harness.h"
#include "tests/silent_udp_port.h"

namespace rooms_test {
namespace {

using platform::RoomOptions;

// Runs room clients against a real server and checks what each one is told about lobby lists,
// refusals, passwords, the master client, properties and lost connections. A test brings peers up
// with Online or InRoom, makes a request through the peer's client and waits with Until, because
// the answer arrives some frames later. The peer records events, codes and raw bytes for the
// checks that follow. Listed returns null for a name not in the peer's list; otherwise it points
// into that list, so look the room up again after a wait instead of keeping the pointer.
const rooms::RoomInfo* Listed(TestPeer& p, const std::string& name) {
  for (const auto& r : p->RoomList())
    if (r.name == name) return &r;
  return nullptr;
}

TEST_F(RoomsFixture, CreateListJoinLeaveAndRemoveEmptyRoom) {
  TestPeer& watcher = Online("Watcher");
  TestPeer& ann = InRoom("Ann", "BakeBottle", RoomOptions{.maxPlayers = 5}, true);
  EXPECT_TRUE(ann.Saw("created"));
  EXPECT_TRUE(ann->IsMasterClient());
  EXPECT_EQ(ann->LocalActorNumber(), 1);
  ASSERT_TRUE(Until([&] { return Listed(watcher, "BakeBottle") != nullptr; }));
  // One player of five so far; comparing the whole entry pins its flags as well as its counts.
  EXPECT_EQ(*Listed(watcher, "BakeBottle"), (rooms::RoomInfo{"BakeBottle", 1, 5, true, false, false}));

  // A later lobby joiner gets the whole list at once.
  TestPeer& late = Online("Late");
  // There is no wait here on purpose: the list has to be complete by the time Online returns.
  ASSERT_NE(Listed(late, "BakeBottle"), nullptr);

  TestPeer& bob = InRoom("Bob", "BakeBottle");
  EXPECT_FALSE(bob.Saw("created"));
  EXPECT_FALSE(bob->IsMasterClient());
  // Ann's notice and the watcher's list reach two different clients, so neither one proves that
  // the other has arrived.
  ASSERT_TRUE(
      Until([&] { return ann.Saw("entered:Bob") && Listed(watcher, "BakeBottle")->playerCount == 2; }));
  // Both clients must hold the same list in joining order, since the tests below expect the master
  // role to pass to the next joiner.
  for (TestPeer* p : {&ann, &bob}) {
    ASSERT_EQ((*p)->PlayerList().size(), 2u);
    EXPECT_EQ((*p)->PlayerList()[0].name, "Ann");
    EXPECT_EQ((*p)->PlayerList()[1].name, "Bob");
    EXPECT_EQ((*p)->MasterClient()->name, "Ann");
  }

  // Leaving keeps the connection; the last one out removes the room from the lobby.
  ASSERT_TRUE(bob->LeaveRoom());
  ASSERT_TRUE(Until([&] { return bob.Saw("left") && ann.Saw("gone:Bob"); }));
  EXPECT_TRUE(bob->IsConnected());
  // The event comes once on connecting and again on returning from the room, hence two.
  EXPECT_EQ(std::count(bob.events.begin(), bob.events.end(), "master-server"), 2);
  ASSERT_TRUE(ann->LeaveRoom());
  // The watcher saw the room appear and the late peer got it in its first list; the removal has to
  // reach both.
  ASSERT_TRUE(Until([&] { return !Listed(watcher, "BakeBottle") && !Listed(late, "BakeBottle"); }));
  EXPECT_FALSE(ann->SendRemoteCall(1, "MasterConnectedRpc", {}));  // outside a room a call goes nowhere
}

TEST_F(RoomsFixture, RefusalsCarryTheirOwnCodeAndMessage) {
  InRoom("Ann", "FullRoom", RoomOptions{.maxPlayers = 5}, true);
  // Ann and these four fill the five places, which makes the first case below the sixth player.
  for (const char* name : {"P2", "P3", "P4", "P5"}) InRoom(name, "FullRoom");

  struct Case {
    const char* what;
    bool create;
    std::string room;
    rooms::ErrorCode code;
  };
  const Case cases[] = {
      {"sixth player", false, "FullRoom", rooms::ErrorCode::RoomFull},
      {"name that exists", true, "FullRoom", rooms::ErrorCode::RoomExists},
      {"name no room has", false, "Nowhere", rooms::ErrorCode::RoomNotFound},
      {"room larger than allowed", true, "Huge", rooms::ErrorCode::InvalidOptions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new peer for each case starts with failedCode at 0, so a refusal from an earlier case
    // cannot satisfy the wait.
    TestPeer& p = Online(std::string("Late ") + c.what);
    // True means only that the request went out. Even the room for 30 players is sent, and the
    // refusal comes back later as a code.
    bool sent = c.create ? p->CreateRoom(
                               c.room, RoomOptions{.maxPlayers = c.room == "Huge" ? uint8_t(30) : uint8_t(5)})
                         : p->JoinRoom(c.room);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(Until([&] { return p.failedCode != 0; }));
    EXPECT_EQ(p.failedCode, int(c.code));
    EXPECT_EQ(p.failedMessage, rooms::ErrorMessage(c.code));
    EXPECT_FALSE(p->InRoom());
    EXPECT_TRUE(p->JoinLobby());  // still usable after the refusal
  }
}

// Looks for the text as consecutive raw bytes. An empty text is found in any message that is not
// empty, so the empty password tried below has to stay out of the list searched for.
bool Contains(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST_F(RoomsFixture, PasswordIsSealedCheckedByTheServerAndNeverSentInTheClear) {
  TestPeer& lobby = Online("Lobby");
  // The game writes "password" and "owner" as room properties; the password goes sealed, and the
  // server keeps it.
  TestPeer& ann = InRoom("Ann", "Locked", RoomOptions{.maxPlayers = 5, .password = "s3cret-pw"}, true);
  // The password is given twice, as a room option and as a property, and the property form must be
  // withheld from members while "owner" is passed on.
  ASSERT_TRUE(
      ann->SetRoomProperties({{"password", std::string("s3cret-pw")}, {"owner", std::string("Ann")}}));
  ASSERT_TRUE(Until([&] { return ann.Saw("properties"); }));
  ASSERT_TRUE(Until([&] { return Listed(lobby, "Locked") != nullptr; }));
  EXPECT_TRUE(Listed(lobby, "Locked")->hasPassword);

  TestPeer& eve = Online("Eve");
  // An empty password, one in the wrong case and one a character short: nothing but an exact match
  // may open the room.
  for (const char* wrong : {"", "S3CRET-PW", "s3cret-p"}) {
    // Without this reset the wait would end at once on the code left by the previous guess.
    eve.failedCode = 0;
    ASSERT_TRUE(eve->JoinRoom("Locked", wrong));
    ASSERT_TRUE(Until([&] { return eve.failedCode != 0; }));
    EXPECT_EQ(eve.failedCode, int(rooms::ErrorCode::WrongPassword)) << wrong;
    EXPECT_EQ(eve.failedMessage, "The password is wrong.");
  }
  EXPECT_TRUE(log_.ContainsSubstring("event=wrong_room_password"));
  EXPECT_TRUE(log_.ContainsSubstring("room=Locked"));
  EXPECT_FALSE(log_.ContainsSubstring("s3cret-p"));  // no password, right or wrong, is logged

  TestPeer& bob = InRoom("Bob", "Locked", {}, false, "s3cret-pw");
  // "owner" arrives, which shows that the properties reached Bob and that "password" alone was
  // held back. Ann does not get it back either, though she set it.
  EXPECT_EQ(bob->GetRoomPropertyText("owner"), "Ann");
  EXPECT_EQ(bob->GetRoomProperty("password"), nullptr);
  EXPECT_EQ(ann->GetRoomProperty("password"), nullptr);

  // Only the master may change it, and the change reaches nobody either.
  ASSERT_TRUE(bob->SetRoomProperties({{"password", std::string("bobs-pw")}}));
  // Bob's call returned true because it was sent; the refusal is the server's and arrives as a
  // code.
  ASSERT_TRUE(Until([&] { return bob.failedCode == int(rooms::ErrorCode::NotAllowed); }));
  ASSERT_TRUE(ann->SetRoomProperties({{"password", std::string("n3w-pw")}}));
  TestPeer& carl = Online("Carl");
  // Getting in with the new password shows that the master's change took effect.
  ASSERT_TRUE(carl->JoinRoom("Locked", "n3w-pw"));
  ASSERT_TRUE(Until([&] { return carl->InRoom(); }));

  // A password in the properties of a new room is sealed too.
  TestPeer& dora =
      InRoom("Dora", "Second", RoomOptions{.properties = {{"password", std::string("d0ras-pw")}}}, true);
  TestPeer& fay = Online("Fay");
  // The wrong password goes first: if the one in the properties had been ignored, Fay would get in
  // here. The same connection then succeeds with the right one.
  ASSERT_TRUE(fay->JoinRoom("Second", "wrong-pw"));
  ASSERT_TRUE(Until([&] { return fay.failedCode == int(rooms::ErrorCode::WrongPassword); }));
  ASSERT_TRUE(fay->JoinRoom("Second", "d0ras-pw"));
  ASSERT_TRUE(Until([&] { return fay->InRoom(); }));

  // The search comes last so that it covers the traffic of each step above, in both directions and
  // for all seven peers.
  for (TestPeer* p : {&lobby, &ann, &eve, &bob, &carl, &dora, &fay}) {
    // Guards the search below, which would pass without checking anything if no bytes had been
    // recorded.
    EXPECT_FALSE(p->sent.empty());
    for (const auto* list : {&p->received, &p->sent})
      for (const auto& bytes : *list)
        for (const char* password : {"s3cret-pw", "S3CRET-PW", "s3cret-p", "n3w-pw", "bobs-pw", "d0ras-pw"})
          EXPECT_FALSE(Contains(bytes, password)) << (*p)->playerName() << " " << password;
  }
}

TEST_F(RoomsFixture, APasswordOverItsLimitIsNotSent) {
  TestPeer& ann = Online("Ann");
  // The engine is not stepped between this reading and the comparison, so a new entry could come
  // only from the two calls in between.
  size_t sentBefore = ann.sent.size();
  EXPECT_FALSE(ann->CreateRoom("Long", RoomOptions{.password = std::string(65, 'p')}));
  EXPECT_FALSE(ann->JoinRoom("Long", std::string(65, 'p')));
  EXPECT_EQ(ann.sent.size(), sentBefore);
  EXPECT_TRUE(log_.ContainsSubstring("a room password is at most 64 bytes"));
  // 64 bytes is the longest password taken and 65 the shortest refused, so both sides of the limit
  // are covered.
  EXPECT_TRUE(ann->CreateRoom("Long", RoomOptions{.password = std::string(64, 'p')}));
  EXPECT_TRUE(Until([&] { return ann->InRoom(); }));
}

TEST_F(RoomsFixture, MasterPassesToTheNextJoinerOnLeaveAndOnSilentDrop) {
  TestPeer& ann = InRoom("Ann", "Relay", {}, true);
  TestPeer& bob = InRoom("Bob", "Relay");
  TestPeer& cid = InRoom("Cid", "Relay");
  // Counts the clients that believe they are the master. Each one answers from its own state, so
  // two masters or none would show up here as 2 or 0.
  auto masters = [&] {
    int n = 0;
    for (TestPeer* p : {&ann, &bob, &cid}) n += (*p)->IsMasterClient() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(masters(), 1);

  ASSERT_TRUE(ann->LeaveRoom());
  ASSERT_TRUE(Until([&] { return bob.Saw("master:Bob") && cid.Saw("master:Bob"); }));
  EXPECT_TRUE(bob->IsMasterClient());
  EXPECT_FALSE(cid->IsMasterClient());
  // Ann is still counted, so this also checks that she gave up the role on leaving.
  EXPECT_EQ(masters(), 1);

  // Bob's game vanishes without a goodbye: the server's timeout removes him.
  bob->DropConnectionSilently();
  // Nobody announces this change; it follows once the server gives up on Bob, so the wait has to
  // outlast that timeout.
  ASSERT_TRUE(Until([&] { return cid.Saw("master:Cid"); }));
  EXPECT_TRUE(cid.Saw("gone:Bob"));
  EXPECT_TRUE(cid->IsMasterClient());
  ASSERT_EQ(cid->PlayerList().size(), 1u);
  EXPECT_EQ(cid->PlayerList()[0].name, "Cid");
  // Bob's own client must notice the loss as well; which cause it reports is left open.
  ASSERT_TRUE(Until([&] { return bob.disconnectCause != platform::DisconnectCause::None; }));
}

TEST_F(RoomsFixture, PropertiesSetByAnyMemberAreReadByLaterJoiners) {
  TestPeer& ann = InRoom("Ann", "Props", {}, true);
  TestPeer& bob = InRoom("Bob", "Props");
  ASSERT_TRUE(ann->SetRoomProperties({{"owner", std::string("Ann")}, {"stage", int32_t(2)}}));
  ASSERT_TRUE(bob->SetRoomProperties({{"ready", true}, {"stage", int32_t(3)}}));
  // "ready" and the stage of 3 were set in one call, so once Ann sees the first, the server has
  // the second too. The pointer is null until then and must be checked before it is read.
  ASSERT_TRUE(Until([&] {
    const rooms::Value* ready = ann->GetRoomProperty("ready");
    return ready && std::get<bool>(*ready);
  }));
  TestPeer& cid = InRoom("Cid", "Props");
  // "owner" from Ann's call survives Bob's later one: setting properties merges them by key, and
  // for a key set twice, such as "stage", the later 3 replaces the 2.
  EXPECT_EQ(cid->GetRoomPropertyText("owner"), "Ann");
  ASSERT_NE(cid->GetRoomProperty("stage"), nullptr);
  EXPECT_EQ(std::get<int32_t>(*cid->GetRoomProperty("stage")), 3);
  EXPECT_EQ(cid->GetRoomProperty("missing"), nullptr);
}

TEST_F(RoomsFixture, GameVersionsAndRegionsDoNotMeet) {
  struct Case {
    const char* what;
    int region;
    const char* version;
  };
  // Each case differs from Ann in one respect, so the version and the region are each shown to be
  // enough to keep players apart.
  for (const Case& c : {Case{"other version", 0, "v2"}, Case{"other region", 1, "v1"}}) {
    SCOPED_TRACE(c.what);
    // The room is named after the case, so the one made in the first round cannot affect the
    // second.
    std::string room = std::string("Shared ") + c.what;
    TestPeer& ann = InRoom(std::string("Ann ") + c.what, room, {}, true);
    TestPeer& other = Online(std::string("Other ") + c.what, c.region, c.version);
    EXPECT_EQ(Listed(other, room), nullptr);
    ASSERT_TRUE(other->JoinRoom(room));
    ASSERT_TRUE(Until([&] { return other.failedCode != 0; }));
    EXPECT_EQ(other.failedCode, int(rooms::ErrorCode::RoomNotFound));
    // The same name is free in the other realm.
    ASSERT_TRUE(other->CreateRoom(room));
    ASSERT_TRUE(Until([&] { return other->InRoom(); }));
    // Both are masters at once because these are two rooms that share a name, not one room with
    // two members.
    EXPECT_TRUE(other->IsMasterClient());
    EXPECT_TRUE(ann->IsMasterClient());
  }
}

TEST_F(RoomsFixture, ConnectionFailuresNameTheirCause) {
  TestPeer& region = MakePeer("Nowhere", 4);  // not a region code of the service
  // The call succeeds although the region is unknown: the client sends the request, and the
  // refusal arrives through the failure callback.
  ASSERT_TRUE(region->ConnectUsingSettings("v1"));
  ASSERT_TRUE(Until([&] { return region.failCause != platform::DisconnectCause::None; }));
  EXPECT_EQ(region.failCause, platform::DisconnectCause::ServerRefused);
  EXPECT_FALSE(region.Saw("connected"));

  TestPeer& noVersion = MakePeer("NoVersion");
  // An empty version is refused by the server in the same way, not by the call itself.
  ASSERT_TRUE(noVersion->ConnectUsingSettings(""));
  ASSERT_TRUE(Until([&] { return noVersion.failCause != platform::DisconnectCause::None; }));
  EXPECT_EQ(noVersion.failCause, platform::DisconnectCause::ServerRefused);

  // Connecting again after a failure works.
  noVersion.failCause = platform::DisconnectCause::None;
  ASSERT_TRUE(noVersion->ConnectUsingSettings("v1"));
  ASSERT_TRUE(Until([&] { return noVersion.connected; }));

  // A server that stops says goodbye.
  TestPeer& ann = Online("Ann");
  server_->Stop();
  // The goodbye still has to be read by Ann's client, which happens while Until steps.
  ASSERT_TRUE(Until([&] { return !ann.connected; }));
  EXPECT_EQ(ann.disconnectCause, platform::DisconnectCause::ServerShutdown);
}

// The server tells a player who said goodbye from one whose connection timed out: a leave (and a
// client closed while its leave is still on its way) counts as "left", a player gone silent as
// "timeout".
TEST_F(RoomsFixture, TheServerCountsAGoodbyeAsLeftAndASilenceAsATimeout) {
  TestPeer& ann = Online("Ann");
  TestPeer& bob = Online("Bob");
  TestPeer& cid = Online("Cid");
  ann->Disconnect();
  bob->Disconnect();
  bob.client.reset();  // the process ends right after asking to leave
  cid->DropConnectionSilently();
  // Takes a new snapshot on each call, so the wait below sees the counts change; the kind serves
  // as the index into the array.
  const auto disconnects = [&](rooms::DisconnectKind kind) {
    return server_->metrics()->Read(rooms::RoomMetrics::Clock::now()).disconnects[size_t(kind)];
  };
  // Exact counts are needed: if Bob's early exit were taken for a silence, the figures would be 1
  // and 2, and the wait would run out.
  ASSERT_TRUE(Until([&] {
    return disconnects(rooms::DisconnectKind::Left) == 2 && disconnects(rooms::DisconnectKind::TimedOut) == 1;
  })) << "left "
      << disconnects(rooms::DisconnectKind::Left) << ", timed out "
      << disconnects(rooms::DisconnectKind::TimedOut);
}

TEST_F(RoomsFixture, AServerGoingAwayTellsEveryPlayerAndTurnsNewcomersBack) {
  TestPeer& ann = InRoom("Ann", "Stopping", RoomOptions{.maxPlayers = 5}, true);
  TestPeer& bob = InRoom("Bob", "Stopping");
  TestPeer& lobby = Online("Lobby");
  // One that vanished keeps the drain open until the server times it out (0.3 s here).
  TestPeer& gone = Online("Gone");
  gone->DropConnectionSilently();
  // The grace of 5 seconds is far longer than the 0.3 second timeout, so the drain ends because
  // the players are gone and not because time ran out.
  server_->BeginDrain(std::chrono::milliseconds(5000));
  ASSERT_TRUE(Until([&] { return !ann.connected && !bob.connected && !lobby.connected; }));
  for (TestPeer* p : {&ann, &bob, &lobby}) {
    EXPECT_EQ(p->disconnectCause, platform::DisconnectCause::ServerShutdown) << (*p)->playerName();
    EXPECT_STREQ(platform::DisconnectCauseMessage(p->disconnectCause),
                 "The game server is shutting down for a moment. Please try again shortly.");
  }

  // Late connects while the vanished peer still holds the drain open, so there is a server left to
  // turn it away with a reason; with none, the attempt would end as a timeout.
  TestPeer& late = MakePeer("Late");
  ASSERT_TRUE(late->ConnectUsingSettings("v1"));
  ASSERT_TRUE(Until([&] { return late.failCause != platform::DisconnectCause::None; }));
  EXPECT_EQ(late.failCause, platform::DisconnectCause::ServerShutdown);

  server_->Stop();  // waits for the vanished one's timeout, well within the grace
  EXPECT_FALSE(server_->running());
  // Read after Stop has returned, when no player can still be on the way out.
  rooms::RoomMetrics::Snapshot figures = server_->metrics()->Read(rooms::RoomMetrics::Clock::now());
  EXPECT_EQ(figures.disconnects[size_t(rooms::DisconnectKind::Shutdown)], 4u);
  EXPECT_EQ(figures.playersConnected, 0);
  EXPECT_EQ(figures.rooms(), 0);
}

TEST(DisconnectCauseMessages, EveryCauseTheServerGivesHasASentenceOfItsOwn) {
  using platform::DisconnectCause;
  std::set<std::string> seen;
  for (DisconnectCause c :
       {DisconnectCause::ConnectFailed, DisconnectCause::ServerTimeout, DisconnectCause::ConnectionLost,
        DisconnectCause::ServerRefused, DisconnectCause::KickedByServer, DisconnectCause::ServerShutdown}) {
    std::string message = platform::DisconnectCauseMessage(c);
    EXPECT_FALSE(message.empty()) << platform::DisconnectCauseName(c);
    // The insert reports false for a sentence already in the set, which is how two causes sharing
    // a message are caught.
    EXPECT_TRUE(seen.insert(message).second) << message;
  }
  // A player who chose to disconnect needs no explanation. The result must be an empty string and
  // not null, which this comparison would reject.
  EXPECT_STREQ(platform::DisconnectCauseMessage(DisconnectCause::ClientDisconnect), "");
}

TEST_F(RoomsFixture, NoServerMeansServerTimeout) {
  testing_support::SilentUdpPort silent;  // not the stopped server's port: another could take it
  // Port 0 would mean that no port was obtained, and the rest of the test would prove nothing.
  ASSERT_NE(silent.port(), 0);
  platform::RoomClientSettings settings;
  settings.server = {"127.0.0.1", silent.port()};
  // Kept short because the test has to sit through the whole connection timeout.
  settings.timeouts.connectTimeoutMs = 200;
  platform::RoomClient client(settings);
  platform::DisconnectCause cause = platform::DisconnectCause::None;
  client.OnFailedToConnect = [&](platform::DisconnectCause c) { cause = c; };
  ASSERT_TRUE(client.ConnectUsingSettings("v1"));
  // Nothing answers, so the wait lasts the full timeout and is given ten times kMaxFrames.
  ASSERT_TRUE(Until([&] { return cause != platform::DisconnectCause::None; }, 10 * kMaxFrames));
  EXPECT_EQ(cause, platform::DisconnectCause::ServerTimeout);
  EXPECT_STREQ(platform::DisconnectCauseName(cause), "ServerTimeout");
}

}  // namespace
}  // namespace rooms_test

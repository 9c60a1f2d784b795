// The room service over a lobby directory that answers later, as the cluster's does: creations
// wait for their claim, rooms of other processes are listed and joined through a redirect.
#include <gtest/gtest.h>

#include <deque>

#include "server/rooms/room_links.h"
#include "tests/server/rooms/fake_outbox.h"

namespace rooms {
namespace {

// Filled member by member: GCC 12 at -O3 takes a nested brace initialiser of these strings for an
// uninitialised read.
ListedRoom Listed(RoomInfo info, bool isVisible, std::string host, uint16_t port) {
  ListedRoom room;
  room.info = std::move(info);
  room.isVisible = isVisible;
  room.host = std::move(host);
  room.port = port;
  return room;
}

// Stands in for the cluster's directory. Claims, publishes and releases are logged in calls in the
// order the service makes them, while remote, servers and answerAtOnce are filled by the test to
// decide what the service sees. Late answers are callbacks queued in answers, which run only when
// the service polls.
class ScriptedDirectory final : public LobbyDirectory {
 public:
  struct Call {
    std::string what;
    std::string name;
    uint8_t players = 0;
  };
  ClaimOutcome Claim(const RealmKey&, const ListedRoom& room, uint64_t ticket) override {
    calls.push_back({"claim", room.info.name, room.info.playerCount});
    // Only the newest ticket is kept, so a test that answers later should copy it before another
    // claim can replace it.
    lastTicket = ticket;
    return answerAtOnce;
  }
  void Publish(const RealmKey&, const ListedRoom& room) override {
    calls.push_back({"publish", room.info.name, room.info.playerCount});
  }
  void Release(const RealmKey&, const std::string& name) override { calls.push_back({"release", name, 0}); }
  // Matches on realm and name but ignores isVisible, so a hidden room can still be found by its
  // exact name. The pointer leads into remote and is good only until that vector is changed.
  const ListedRoom* FindRemote(const RealmKey& realm, std::string_view name) const override {
    for (const auto& [r, room] : remote)
      if (r == realm && room.info.name == name) return &room;
    return nullptr;
  }
  // Passes hidden rooms on as well; leaving them out of a lobby list is up to the caller.
  void ForEachRemote(const RealmKey& realm, const std::function<void(const ListedRoom&)>& fn) const override {
    for (const auto& [r, room] : remote)
      if (r == realm) fn(room);
  }
  void SetDraining() override { ++drainingMarks; }
  void ForEachServer(const std::function<void(const ClusterServer&)>& fn) const override {
    for (const ClusterServer& s : servers) fn(s);
  }
  void Poll(LobbyDirectoryListener& listener) override {
    // The queue is taken out before any answer runs, so an answer that queues another one doesn't
    // disturb this loop; the new one waits for the next poll.
    auto now = std::move(answers);
    answers.clear();
    for (auto& answer : now) answer(listener);
  }
  int Count(const std::string& what, const std::string& name) const {
    int n = 0;
    // Each comparison adds 0 or 1, so both the kind of call and the room name must match to be
    // counted.
    for (const Call& c : calls) n += c.what == what && c.name == name;
    return n;
  }

  // With Pending, a creation hangs until Answer delivers its ticket; any other value settles it
  // inside Claim.
  ClaimOutcome answerAtOnce = ClaimOutcome::Pending;
  uint64_t lastTicket = 0;
  std::vector<Call> calls;
  std::vector<std::pair<RealmKey, ListedRoom>> remote;
  std::vector<ClusterServer> servers;
  int drainingMarks = 0;
  std::deque<std::function<void(LobbyDirectoryListener&)>> answers;
};

class RoomServiceDirectoryTest : public ::testing::Test {
 protected:
  RoomServiceDirectoryTest() {
    // The raw pointer has to be taken before the move, since the service owns the directory
    // afterwards.
    auto directory = std::make_unique<ScriptedDirectory>();
    directory_ = directory.get();
    options_.log = [](std::string_view) {};
    options_.allowUnticketed = true;
    service_ = std::make_unique<RoomService>(options_, outbox_, std::move(directory));
  }
  void Send(PeerId peer, const Message& m) { service_->OnReceive(peer, Encode(m), 0); }
  void Greet(PeerId peer, const std::string& name) {
    service_->OnConnect(peer, "127.0.0.1:" + std::to_string(peer), 0);
    Send(peer, Hello{"v1", 0, name});
  }
  // Queues the answer and polls at once, so its effects are visible when this returns. It goes
  // through directory_, so it reaches only the directory made in the constructor.
  void Answer(uint64_t ticket, ClaimOutcome outcome) {
    directory_->answers.push_back([=](LobbyDirectoryListener& l) { l.OnClaimAnswered(ticket, outcome); });
    service_->PollDirectory();
  }
  // The outbox keeps everything sent to a peer, so this is the whole history in order, and
  // comparing it with one code also proves that nothing else was refused.
  std::vector<ErrorCode> Refusals(PeerId peer) const {
    std::vector<ErrorCode> codes;
    for (const Refused& r : outbox_.All<Refused>(peer)) codes.push_back(r.code);
    return codes;
  }

  RoomServiceOptions options_;
  // Declared before service_ so that it is destroyed after the service that writes to it.
  FakeOutbox outbox_;
  ScriptedDirectory* directory_ = nullptr;
  std::unique_ptr<RoomService> service_;
};

TEST_F(RoomServiceDirectoryTest, ACreationWaitsForItsClaimAndItsNameIsHeldMeanwhile) {
  Greet(1, "Ann");
  Greet(2, "Bob");
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  ASSERT_EQ(directory_->Count("claim", "R"), 1);
  EXPECT_EQ(directory_->calls[0].players, 1) << "the claim lists the room with its creator in it";
  uint64_t annTicket = directory_->lastTicket;
  EXPECT_TRUE(outbox_.All<JoinedRoom>(1).empty());

  // While the claim is out, the name is taken here and the creator can do nothing else.
  Send(2, CreateRoom{"R", 5, true, true, "", {}});
  Send(1, JoinRoom{"Other", ""});
  EXPECT_EQ(Refusals(2), std::vector<ErrorCode>{ErrorCode::RoomExists});
  EXPECT_EQ(Refusals(1), std::vector<ErrorCode>{ErrorCode::AlreadyInRoom});

  Answer(annTicket, ClaimOutcome::Claimed);
  ASSERT_EQ(outbox_.All<JoinedRoom>(1).size(), 1u);
  EXPECT_TRUE(outbox_.All<JoinedRoom>(1)[0].created);
  EXPECT_EQ(service_->RoomCount(), 1u);
}

TEST_F(RoomServiceDirectoryTest, AnswersOtherThanClaimedRefuseWithTheirCode) {
  struct Case {
    ClaimOutcome outcome;
    ErrorCode code;
  };
  const Case cases[] = {{ClaimOutcome::Taken, ErrorCode::RoomExists},
                        {ClaimOutcome::Unavailable, ErrorCode::LobbyUnavailable}};
  // Each pass takes a new peer, 1 to 4, so the single refusal expected below can't be one left
  // from an earlier pass.
  PeerId peer = 1;
  for (const Case& c : cases) {
    // An outcome can arrive as Claim's return value or later through the listener, and both routes
    // must end in the same refusal.
    for (bool atOnce : {true, false}) {
      SCOPED_TRACE(std::to_string(int(c.code)) + (atOnce ? " at once" : " later"));
      Greet(peer, "P");
      directory_->answerAtOnce = atOnce ? c.outcome : ClaimOutcome::Pending;
      Send(peer, CreateRoom{"R", 5, true, true, "", {}});
      if (!atOnce) Answer(directory_->lastTicket, c.outcome);
      auto refused = outbox_.All<Refused>(peer);
      ASSERT_EQ(refused.size(), 1u);
      EXPECT_EQ(refused[0].code, c.code);
      EXPECT_EQ(refused[0].message, ErrorMessage(c.code));
      // The next pass creates "R" again, so a refused creation must not keep the name held:
      // Unavailable would then show up as RoomExists.
      EXPECT_EQ(service_->RoomCount(), 0u);
      ++peer;
    }
  }
}

TEST_F(RoomServiceDirectoryTest, ACreatorWhoLeavesBeforeTheAnswerFreesTheName) {
  Greet(1, "Ann");
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  uint64_t ticket = directory_->lastTicket;
  service_->OnDisconnect(1);
  // The claim is granted after its creator has gone. No room may open, and the name must be handed
  // back or the directory would keep it claimed.
  Answer(ticket, ClaimOutcome::Claimed);
  EXPECT_EQ(service_->RoomCount(), 0u);
  EXPECT_EQ(directory_->Count("release", "R"), 1);
  Answer(ticket, ClaimOutcome::Claimed);  // a second answer to the same ticket changes nothing
  EXPECT_EQ(directory_->Count("release", "R"), 1);
}

TEST_F(RoomServiceDirectoryTest, RoomsOfOtherProcessesAreListedAndJoinedWhereTheyAre) {
  directory_->answerAtOnce = ClaimOutcome::Claimed;
  RealmKey realm{0, "v1"};
  directory_->remote.push_back({realm, Listed({"Far", 2, 5, true, true, false}, true, "10.1.2.3", 5056)});
  directory_->remote.push_back(
      {realm, Listed({"Hidden", 1, 5, true, false, false}, false, "10.1.2.3", 5056)});
  directory_->remote.push_back(
      {RealmKey{0, "v2"}, Listed({"OtherVersion", 1, 5, true, false, false}, true, "h", 1)});
  Greet(1, "Ann");
  Send(1, JoinLobby{});
  auto lists = outbox_.All<RoomList>(1);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].rooms.size(), 1u) << "only visible rooms of this realm";
  EXPECT_EQ(lists[0].rooms[0], (RoomInfo{"Far", 2, 5, true, true, false}));

  // Changes heard from elsewhere reach this lobby as they come.
  ListedRoom grown = Listed({"Far", 3, 5, true, true, false}, true, "10.1.2.3", 5056);
  // Capturing by reference works because the poll below runs the callback while realm and grown
  // are still alive.
  directory_->answers.push_back(
      [&](LobbyDirectoryListener& l) { l.OnRemoteRoomChanged(realm, grown, false); });
  service_->PollDirectory();
  lists = outbox_.All<RoomList>(1);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1].rooms[0].playerCount, 3);

  // A join of a room served elsewhere is answered with its server and no actor.
  for (const char* name : {"Far", "Hidden"}) {
    // The second join passes only because a redirect leaves the peer outside any room; otherwise
    // "Hidden" would be refused with AlreadyInRoom.
    Send(1, JoinRoom{name, ""});
    auto joined = outbox_.All<JoinedRoom>(1);
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(joined.back().roomName, name);
    EXPECT_EQ(joined.back().host, "10.1.2.3");
    EXPECT_EQ(joined.back().port, 5056);
    EXPECT_EQ(joined.back().actor, 0);
    EXPECT_TRUE(joined.back().players.empty());
  }
  // The room is in remote, but under "v2", so a "v1" peer can't reach it even by name.
  Send(1, JoinRoom{"OtherVersion", ""});
  EXPECT_EQ(Refusals(1), std::vector<ErrorCode>{ErrorCode::RoomNotFound});

  // A room here shadows one of the same name elsewhere: listed once, joined here.
  Greet(2, "Bob");
  Send(2, CreateRoom{"Far", 5, true, true, "", {}});
  Greet(3, "Cy");
  Send(3, JoinLobby{});
  auto cyList = outbox_.All<RoomList>(3);
  ASSERT_EQ(cyList.size(), 1u);
  EXPECT_EQ(cyList[0].rooms.size(), 1u);
  Send(3, JoinRoom{"Far", ""});
  // A redirect would carry actor 0; 2 shows that Cy entered Bob's room as its second player.
  EXPECT_EQ(outbox_.All<JoinedRoom>(3).back().actor, 2);
}

TEST_F(RoomServiceDirectoryTest, EveryChangeOfAClaimedRoomIsPublishedAndTheLastLeaveReleasesIt) {
  directory_->answerAtOnce = ClaimOutcome::Claimed;
  Greet(1, "Ann");
  Greet(2, "Bob");
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(2, JoinRoom{"R", ""});
  Send(2, LeaveRoom{});
  Send(1, LeaveRoom{});
  std::vector<std::pair<std::string, int>> seen;
  for (const auto& c : directory_->calls) seen.push_back({c.what, c.players});
  // The exact order is compared, so a missing or extra publish fails too. The count goes 1 on
  // creation, 2 when Bob joins and 1 when he leaves; Ann's leave then gives a release, logged with
  // 0 players, and no publish of an empty room.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                      {"claim", 1}, {"publish", 1}, {"publish", 2}, {"publish", 1}, {"release", 0}}));
}

// Draining with other processes in the cluster: a creation goes to one that takes new rooms, and
// the players who could ask for one stay connected; with none that stays, the going-away refusal
// stays.
TEST_F(RoomServiceDirectoryTest, ADrainingServiceSendsNewRoomsToAProcessThatStays) {
  struct Case {
    const char* what;
    std::vector<ClusterServer> servers;
    PeerId peer;
    bool moved;
  };
  const PeerId browser = kLinkPeerBit | 1;
  const Case cases[] = {
      {"another that stays", {{"10.0.0.2", 5055, true}, {"10.0.0.3", 5057, false}}, 1, true},
      {"only draining others", {{"10.0.0.2", 5055, true}}, 1, false},
      {"alone", {}, 1, false},
      {"a browser's, moved by port on its page's server", {{"10.0.0.3", 5057, false}}, browser, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Peer numbers repeat from case to case, so messages of the previous pass must be gone before
    // the counts below are taken.
    outbox_ = FakeOutbox();
    auto directory = std::make_unique<ScriptedDirectory>();
    directory->answerAtOnce = ClaimOutcome::Claimed;
    directory->servers = c.servers;
    // directory_ still points to the fixture's first directory, which goes away with the service
    // replaced below, so this test reads its own reference instead.
    ScriptedDirectory& dir = *directory;
    service_ = std::make_unique<RoomService>(options_, outbox_, std::move(directory));
    Greet(7, "Host");
    Send(7, CreateRoom{"Playing", 5, true, true, "", {}});
    Greet(c.peer, "Ann");
    Send(c.peer, JoinLobby{});
    service_->BeginStopping(60);
    EXPECT_EQ(dir.drainingMarks, 1);
    EXPECT_EQ(outbox_.disconnected.count(c.peer), c.moved ? 0u : 1u)
        << "the lobby's player stays only to move";
    if (c.moved) {
      auto lists = outbox_.All<RoomList>(c.peer);
      // The first list answers JoinLobby, the second is sent when draining begins.
      ASSERT_EQ(lists.size(), 2u);
      EXPECT_TRUE(lists[1].complete && lists[1].rooms.empty())
          << "this process's rooms are no longer offered";
    }
    // Sent in the unmoved cases too, where the peer is already disconnected and must get no
    // redirect.
    Send(c.peer, CreateRoom{"New", 5, true, true, "", {}});
    Send(c.peer, JoinRoom{"Playing", ""});
    auto moves = outbox_.All<RoomServedElsewhere>(c.peer);
    if (c.moved) {
      ASSERT_EQ(moves.size(), 1u);
      EXPECT_EQ(moves[0].request, MessageType::CreateRoom);
      EXPECT_EQ(moves[0].roomName, "New");
      EXPECT_EQ(moves[0].host, "10.0.0.3");  // a browser ignores it and asks its own server for the port
      EXPECT_EQ(moves[0].port, 5057);
      EXPECT_EQ(service_->metrics().Read(std::chrono::steady_clock::now()).creationsMoved, 1u);
      // A single refusal proves that the creation was redirected and not refused as well, while
      // joining a room of this draining process is turned down.
      EXPECT_EQ(Refusals(c.peer), std::vector<ErrorCode>{ErrorCode::ServerGoingAway}) << "the join";
    } else {
      EXPECT_TRUE(moves.empty());
    }
    // Only "Playing" is left: "New" was never opened here, whether it was moved or not.
    EXPECT_EQ(service_->RoomCount(), 1u);
    // The game in progress plays on: its host is told and stays in its room.
    EXPECT_EQ(Refusals(7), std::vector<ErrorCode>{ErrorCode::ServerGoingAway});
    EXPECT_EQ(outbox_.disconnected.count(7), 0u);
  }
}

}  // namespace
}  // namespace rooms

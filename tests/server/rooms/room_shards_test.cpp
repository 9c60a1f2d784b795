// Two shards of one server, without sockets: each a room service with its own outbox, sharing
// one directory. Room names stay unique across them, a client is sent to the shard that serves
// its room, and every lobby sees every shard's rooms.
#include <gtest/gtest.h>

#include "protocol/sealed_password.h"
#include "tests/server/rooms/fake_outbox.h"

namespace rooms {
namespace {

class RoomShardsTest : public ::testing::Test {
 protected:
  RoomShardsTest() : directory_(2, 100, 0) {
    for (int s = 0; s < 2; ++s) {
      RoomServiceOptions o;
      o.log = [](std::string_view) {};
      o.allowUnticketed = true;
      o.directory = &directory_;
      o.shard = s;
      o.publicPort = uint16_t(6000 + s);
      o.portOfShard = [](int shard) { return uint16_t(6000 + shard); };
      shards_[s] = std::make_unique<RoomService>(o, outboxes_[s]);
    }
  }
  void Greet(int shard, PeerId peer, const std::string& name) {
    shards_[shard]->OnConnect(peer, "peer", 0);
    Send(shard, peer, Hello{"v1", 0, name});
  }
  void Send(int shard, PeerId peer, const Message& m, double now = 0) {
    shards_[shard]->OnReceive(peer, Encode(m), now);
  }
  template <class T>
  std::vector<T> All(int shard, PeerId peer) const {
    return outboxes_[shard].All<T>(peer);
  }
  // A password sealed for the peer's connection to the shard (each shard has its own key).
  std::string Sealed(int shard, PeerId peer, const std::string& password) const {
    Welcome w = All<Welcome>(shard, peer).back();
    return SealPassword(password, w.roomKey, w.challenge).value();
  }

  RoomDirectory directory_;
  FakeOutbox outboxes_[2];
  std::unique_ptr<RoomService> shards_[2];
};

TEST_F(RoomShardsTest, ANewRoomGoesToTheEmptierShardAndItsNameIsHeldForItsCreator) {
  Greet(0, 1, "Ann");
  Send(0, 1, CreateRoom{"First", 5, true, true, "", {}});  // a tie: stays where it was asked
  ASSERT_EQ(All<JoinedRoom>(0, 1).size(), 1u);

  Greet(0, 2, "Bob");
  Send(0, 2, CreateRoom{"Second", 5, true, true, "", {}});
  auto moved = All<RoomServedElsewhere>(0, 2);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].request, MessageType::CreateRoom);
  EXPECT_EQ(moved[0].roomName, "Second");
  EXPECT_EQ(moved[0].port, 6001);
  EXPECT_TRUE(All<JoinedRoom>(0, 2).empty());

  // Nobody takes the held name meanwhile, on either shard.
  Greet(0, 3, "Cat");
  Send(0, 3, CreateRoom{"Second", 5, true, true, "", {}});
  EXPECT_EQ(All<Refused>(0, 3).back().code, ErrorCode::RoomExists);
  Greet(1, 4, "Dan");
  Send(1, 4, JoinRoom{"Second", ""});  // not there yet
  EXPECT_EQ(All<Refused>(1, 4).back().code, ErrorCode::RoomNotFound);

  // The creator arrives where it was sent and gets its room.
  Greet(1, 2, "Bob");
  Send(1, 2, CreateRoom{"Second", 5, true, true, "", {}});
  auto joined = All<JoinedRoom>(1, 2);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_TRUE(joined[0].created);
  EXPECT_EQ(joined[0].port, 6001);
  EXPECT_EQ(directory_.RoomCount(), 2u);
}

TEST_F(RoomShardsTest, AJoinAskedOfTheWrongShardIsSentOnAndSucceedsThere) {
  Greet(1, 1, "Ann");
  Send(1, 1, CreateRoom{"R", 5, true, true, Sealed(1, 1, "pw"), {}});
  Greet(0, 2, "Bob");
  Send(0, 2, JoinRoom{"R", Sealed(0, 2, "pw")});
  auto moved = All<RoomServedElsewhere>(0, 2);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].request, MessageType::JoinRoom);
  EXPECT_EQ(moved[0].port, 6001);
  shards_[0]->OnDisconnect(2);  // the client leaves the first shard
  Greet(1, 2, "Bob");
  Send(1, 2, JoinRoom{"R", Sealed(1, 2, "pw")});
  ASSERT_EQ(All<JoinedRoom>(1, 2).size(), 1u);
  EXPECT_EQ(All<PlayerJoined>(1, 1).size(), 1u);
  // A name no shard serves is refused where it was asked.
  Greet(0, 3, "Cat");
  Send(0, 3, JoinRoom{"Nowhere", ""});
  EXPECT_EQ(All<Refused>(0, 3).back().code, ErrorCode::RoomNotFound);
}

TEST_F(RoomShardsTest, EveryLobbySeesEveryShardsRoomsAndTheirChangesOnce) {
  Greet(0, 1, "Ann");
  Send(0, 1, CreateRoom{"A", 5, true, true, "", {}});
  Greet(0, 9, "Watcher");
  Greet(1, 2, "Bob");
  Send(1, 2, CreateRoom{"B", 5, true, true, "", {}});
  Send(0, 9, JoinLobby{});  // before shard 0 has pumped shard 1's change
  auto listing = All<RoomList>(0, 9);
  ASSERT_EQ(listing.size(), 1u);
  ASSERT_EQ(listing[0].rooms.size(), 2u);
  EXPECT_EQ(listing[0].rooms[0].name, "A");
  EXPECT_EQ(listing[0].rooms[1].name, "B");

  shards_[0]->Pump(1);  // B's creation is in the listing already: not sent again
  EXPECT_EQ(All<RoomList>(0, 9).size(), 1u);

  Greet(1, 3, "Cat");
  Send(1, 3, JoinRoom{"B", ""});
  EXPECT_EQ(All<RoomList>(0, 9).size(), 1u);  // not until shard 0's loop pumps
  shards_[0]->Pump(2);
  auto changes = All<RoomList>(0, 9);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_FALSE(changes[1].complete);
  EXPECT_EQ(changes[1].rooms.at(0), (RoomInfo{"B", 2, 5, true, false, false}));

  Send(1, 2, LeaveRoom{});
  Send(1, 3, LeaveRoom{});
  shards_[0]->Pump(3);
  changes = All<RoomList>(0, 9);
  ASSERT_EQ(changes.size(), 4u);  // 1 player, then gone
  EXPECT_TRUE(changes[3].rooms.at(0).removed);
  EXPECT_EQ(directory_.RoomCount(), 1u);
  EXPECT_FALSE(directory_.ShardOf({0, "v1"}, "B"));
}

TEST(RoomDirectoryTest, AHeldNameIsFreedWhenItsCreatorDoesNotComeAndTheRoomLimitCountsIt) {
  RoomDirectory directory(2, 2, 0);
  RealmKey realm{0, "v1"};
  EXPECT_EQ(directory.ClaimName(realm, "A", 0, 0).claim, RoomDirectory::Claim::Here);
  auto held = directory.ClaimName(realm, "B", 0, 0);
  EXPECT_EQ(held.claim, RoomDirectory::Claim::Elsewhere);
  EXPECT_EQ(held.shard, 1);
  EXPECT_EQ(directory.ClaimName(realm, "C", 0, 1).claim, RoomDirectory::Claim::Full);
  EXPECT_EQ(directory.ClaimName(realm, "B", 0, 1).claim, RoomDirectory::Claim::Exists);
  EXPECT_EQ(directory.ClaimName({0, "v2"}, "B", 0, 1).claim,
            RoomDirectory::Claim::Full);  // one limit for all
  double late = RoomDirectory::kHoldSeconds + 1;
  EXPECT_EQ(directory.ClaimName(realm, "B", 0, late).claim, RoomDirectory::Claim::Elsewhere);  // held anew
  EXPECT_EQ(directory.ClaimName(realm, "B", 1, late).claim, RoomDirectory::Claim::Here);
  EXPECT_EQ(directory.RoomCount(), 2u);
}

TEST(RoomDirectoryTest, AShardKeepsTheRoomsAskedOfItUntilItIsTheSlackAboveTheEmptiest) {
  RoomDirectory directory(3, 100, 2);
  RealmKey realm{0, "v1"};
  std::vector<int> placed;
  for (int i = 0; i < 6; ++i)
    placed.push_back(directory.ClaimName(realm, "R" + std::to_string(i), 0, 0).shard);
  // Three stay (up to 2 above the others), the next two go to the emptiest, then it stays again.
  EXPECT_EQ(placed, (std::vector<int>{0, 0, 0, 1, 2, 0}));
}

}  // namespace
}  // namespace rooms

// A server of two loop threads: the client follows RoomServedElsewhere to the thread that serves
// its room without the game seeing a second connection.
#include <algorithm>

#include "tests/platform/rooms/room_test_harness.h"

namespace rooms_test {
namespace {

class TwoThreadRoomsFixture : public RoomsFixture {
 protected:
  void SetUp() override {
    rooms::RoomServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.threads = 2;
    o.roomBalanceSlack = 0;  // every room to the emptier thread, so that moves happen
    o.pollTimeoutMs = 1;
    o.service.allowUnticketed = true;
    o.service.log = [](std::string_view) {};  // called from both loop threads
    server_ = std::make_unique<rooms::RoomServer>(o);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }
};

int Count(const TestPeer& p, const std::string& event) {
  return int(std::count(p.events.begin(), p.events.end(), event));
}

TEST_F(TwoThreadRoomsFixture, CreateAndJoinFollowTheRoomToItsThreadAndTheGameSeesOneConnection) {
  ASSERT_EQ(server_->ports().size(), 2u);
  TestPeer& ann = InRoom("Ann", "First", {}, true);  // both threads empty: served where asked
  EXPECT_EQ(ann->roomServer().port, server_->ports()[0]);

  TestPeer& bob = InRoom("Bob", "Second", {}, true);  // the emptier thread serves it
  EXPECT_EQ(bob->roomServer().port, server_->ports()[1]);
  EXPECT_TRUE(bob->IsMasterClient());
  EXPECT_EQ(Count(bob, "connected"), 1);
  EXPECT_EQ(Count(bob, "master-server"), 1);
  EXPECT_EQ(Count(bob, "created"), 1);
  EXPECT_EQ(Count(bob, "joined"), 1);

  TestPeer& cat = InRoom("Cat", "Second");
  ASSERT_TRUE(Until([&] { return bob.Saw("entered:Cat"); }));
  EXPECT_EQ(Count(cat, "connected"), 1);
  AddSceneView(bob, 1);
  AddSceneView(cat, 1);
  ASSERT_TRUE(cat->SendRemoteCall(1, "Hello", {}));
  ASSERT_TRUE(Until([&] { return !bob.calls.empty() && !cat.calls.empty(); }));
  EXPECT_EQ(bob.calls[0].senderActor, cat->LocalActorNumber());

  // Leaving keeps the connection to the room's thread, whose lobby lists every thread's rooms.
  ASSERT_TRUE(cat->LeaveRoom());
  ASSERT_TRUE(Until([&] { return cat.Saw("left"); }));
  cat.inLobby = false;
  ASSERT_TRUE(cat->JoinLobby());
  ASSERT_TRUE(Until([&] { return cat.inLobby && cat->RoomList().size() == 2; }));
  EXPECT_TRUE(cat->JoinRoom("First"));
  // Ann may hear of Cat before Cat's own client has read its answer: wait for both.
  ASSERT_TRUE(Until([&] { return ann.Saw("entered:Cat") && Count(cat, "joined") == 2; }));
  EXPECT_EQ(cat->roomServer().port, server_->ports()[0]);
}

}  // namespace
}  // namespace rooms_test

// The room rules without sockets: flooding and malformed messages, and what a kick leaves behind.
#include <gtest/gtest.h>

#include "tests/server/rooms/fake_outbox.h"

namespace rooms {
namespace {

class RoomServiceTest : public ::testing::Test {
 protected:
  RoomServiceTest() {
    options_.log = [this](std::string_view line) { log_.emplace_back(line); };
    options_.allowUnticketed = true;
    options_.messagesPerSecond = 50;
    options_.messageBurst = 20;
    service_ = std::make_unique<RoomService>(options_, outbox_);
  }
  void Send(PeerId peer, const Message& m, double now = 0) { service_->OnReceive(peer, Encode(m), now); }
  void Greet(PeerId peer, const std::string& name) {
    service_->OnConnect(peer, "127.0.0.1:" + std::to_string(peer), 0);
    Send(peer, Hello{"v1", 0, name});
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  RoomServiceOptions options_;
  FakeOutbox outbox_;
  std::vector<std::string> log_;
  std::unique_ptr<RoomService> service_;
};

TEST_F(RoomServiceTest, AFloodingPeerIsDroppedAndItsRoomCarriesOn) {
  Greet(1, "Ann");
  Greet(2, "Flood");
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(2, JoinRoom{"R", ""});
  // 20 at once are allowed; what follows in the same instant is flooding.
  for (int i = 0; i < 40 && !outbox_.disconnected.count(2); ++i) Send(2, RemoteCall{1, "Spam", {}}, 0.0);
  ASSERT_TRUE(outbox_.disconnected.count(2));
  EXPECT_EQ(outbox_.disconnected[2], DisconnectReason::Misbehaving);
  EXPECT_TRUE(Logged("sends faster than 50 messages a second"));
  auto left = outbox_.All<PlayerLeft>(1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].actor, 2);

  // Its packets still in flight are ignored; the paced peer is never limited.
  Send(2, RemoteCall{1, "Spam", {}}, 0.1);
  for (int i = 0; i < 200; ++i) Send(1, RemoteCall{1, "Tick", {float(i)}}, 1.0 + i * 0.025);
  int ticks = 0;
  for (const auto& call : outbox_.All<RemoteCallEvent>(1)) ticks += call.name == "Tick";
  EXPECT_EQ(ticks, 200);
  EXPECT_FALSE(outbox_.disconnected.count(1));
  EXPECT_EQ(outbox_.undecodable, 0);
}

TEST_F(RoomServiceTest, ProtocolMisuseIsCountedOnlyWhenItCannotBeAnHonestRace) {
  service_->OnConnect(1, "peer-1", 0);
  Send(1, JoinLobby{});  // before hello
  EXPECT_TRUE(Logged("did not say hello first"));
  Send(1, Hello{"v1", 0, "Ann"});
  Send(1, Hello{"v1", 0, "Ann"});
  EXPECT_TRUE(Logged("said hello twice"));
  Send(1, MasterChanged{1});
  EXPECT_TRUE(Logged("sent a server message"));

  // A call that crossed a leave on the wire is dropped without a strike.
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(1, LeaveRoom{});
  for (int i = 0; i < 10; ++i) Send(1, RemoteCall{1, "Late", {}}, 1.0 + i);
  EXPECT_FALSE(outbox_.disconnected.count(1));

  uint8_t junk[] = {kProtocolVersion, 9, 1};
  service_->OnReceive(1, junk, 20);
  service_->OnReceive(1, junk, 21);
  ASSERT_TRUE(outbox_.disconnected.count(1));  // the fifth strike
  EXPECT_EQ(service_->SessionCount(), 0u);
}

TEST_F(RoomServiceTest, AnOlderClientIsToldItsProtocolIsNotSpoken) {
  service_->OnConnect(1, "peer-1", 0);
  uint8_t oldHello[] = {kProtocolVersion + 1, uint8_t(MessageType::Hello), 0, 0};
  service_->OnReceive(1, oldHello, 0);
  auto refused = outbox_.All<Refused>(1);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, ErrorCode::ProtocolVersion);
  EXPECT_EQ(outbox_.disconnected[1], DisconnectReason::ProtocolVersion);
}

TEST_F(RoomServiceTest, PropertyAndObjectLimitsHold) {
  Greet(1, "Ann");
  Greet(2, "Bob");
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(2, JoinRoom{"R", ""});
  // Many properties within one message's limit still may not grow the room past its own limit.
  for (int batch = 0; batch < 3; ++batch) {
    Properties p;
    for (int i = 0; i < 16; ++i)
      p[std::string("k").append(std::to_string(batch)).append("_").append(std::to_string(i))] = int32_t(i);
    Send(1, SetRoomProperties{p}, batch);
  }
  auto refused = outbox_.All<Refused>(1);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, ErrorCode::InvalidOptions);

  // Network IDs outside the sender's block, or taken, are refused.
  Send(2, Instantiate{1001, "Crate", {}, {}});  // actor 1's block
  Send(2, Instantiate{2001, "Crate", {}, {}});
  Send(2, Instantiate{2001, "Crate", {}, {}});
  Send(2, Instantiate{2000, "Crate", {}, {}});
  Send(2, Instantiate{3000, "Crate", {}, {}});
  EXPECT_EQ(outbox_.All<Refused>(2).size(), 4u);
  EXPECT_EQ(outbox_.All<InstantiateEvent>(1).size(), 1u);
}

}  // namespace
}  // namespace rooms

// What a client written from the protocol page alone must be able to rely on: the answers to
// requests whose outcome used to be unstated.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/server/rooms/room_service_fixture.h"

namespace rooms {
namespace {

using RoomServiceProtocolTest = RoomServiceFixture;

std::vector<uint8_t> HelloBytes(size_t versionBytes) {
  // Header, version length, the version, then region 0, an empty name and an
  // empty ticket (each of length 0).
  std::vector<uint8_t> b(4 + versionBytes + 5, 0);
  b[0] = kProtocolVersion;
  b[1] = uint8_t(MessageType::Hello);
  b[2] = uint8_t(versionBytes & 0xFF);
  b[3] = uint8_t(versionBytes >> 8);
  std::fill_n(b.begin() + 4, versionBytes, uint8_t('v'));
  return b;
}

TEST_F(RoomServiceProtocolTest, AHelloThatCannotBeAcceptedIsRefusedWithItsCodeAndThePeerDisconnected) {
  struct Case {
    std::vector<uint8_t> bytes;
    ErrorCode code;
  };
  const Case cases[] = {
      {HelloBytes(33), ErrorCode::InvalidGameVersion},  // one byte over the limit
      {HelloBytes(0), ErrorCode::InvalidGameVersion},
      {{kProtocolVersion, uint8_t(MessageType::Hello), 2, 0, 'v'}, ErrorCode::BadRequest},  // cut short
      {Encode(Hello{"v1", 4, "Ann"}), ErrorCode::UnknownRegion},
  };
  PeerId peer = 1;
  for (const Case& c : cases) {
    service_->OnConnect(peer, "peer", 0);
    service_->OnReceive(peer, c.bytes, 0);
    auto refused = outbox_.All<Refused>(peer);
    ASSERT_EQ(refused.size(), 1u) << "peer " << peer;
    EXPECT_EQ(refused[0].request, MessageType::Hello);
    EXPECT_EQ(refused[0].code, c.code) << "peer " << peer;
    EXPECT_EQ(refused[0].message, ErrorMessage(c.code));
    EXPECT_EQ(outbox_.disconnected[peer], DisconnectReason::Refused);
    ++peer;
  }
  EXPECT_EQ(service_->SessionCount(), 0u);
  EXPECT_EQ(std::string(ErrorMessage(ErrorCode::InvalidGameVersion)),
            "The game version must be 1 to 32 bytes.");
}

TEST_F(RoomServiceProtocolTest, AMessageOverTheLimitIsRefusedByNameAndItsSenderDisconnected) {
  Greet(1, "Ann");
  Greet(2, "Bob");
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(2, JoinRoom{"R", ""});
  RemoteCall big{1, "Big", std::vector<Value>(8, std::string(1024, 'x'))};
  ASSERT_GT(Encode(big).size(), kMaxClientMessageBytes);
  ASSERT_LE(Encode(big).size(), kMaxMessageBytes);  // still decodable: only the size is wrong
  Send(2, big);
  auto refused = outbox_.All<Refused>(2);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].request, MessageType::RemoteCall);
  EXPECT_EQ(refused[0].code, ErrorCode::MessageTooLarge);
  EXPECT_EQ(refused[0].message, "The message is over 8,192 bytes.");
  EXPECT_EQ(outbox_.disconnected[2], DisconnectReason::MessageTooLarge);
  EXPECT_TRUE(outbox_.All<RemoteCallEvent>(1).empty());  // nothing of it reached the room
  ASSERT_EQ(outbox_.All<PlayerLeft>(1).size(), 1u);

  // The transport's report of a packet it would not deliver ends the same way, once.
  service_->OnMessageTooLarge(1, 0, 70000);
  service_->OnMessageTooLarge(1, 0, 70000);
  EXPECT_EQ(outbox_.All<Refused>(1).size(), 1u);
  EXPECT_EQ(outbox_.disconnected[1], DisconnectReason::MessageTooLarge);
}

TEST_F(RoomServiceProtocolTest, TheLobbyListingSaysOnItsLastPageThatNoMoreFollow) {
  struct Case {
    int rooms;
    std::vector<size_t> pages;  // entries per page
  };
  const Case cases[] = {{0, {0}}, {1, {1}}, {100, {100}}, {101, {100, 1}}, {250, {100, 100, 50}}};
  int made = 0;
  PeerId watcher = 1000;
  for (const Case& c : cases) {
    for (; made < c.rooms; ++made) {
      Greet(PeerId(made + 1), "P");
      Send(PeerId(made + 1), CreateRoom{"Room" + std::to_string(made), 5, true, true, "", {}});
    }
    Greet(watcher, "W");
    Send(watcher, JoinLobby{});
    auto pages = outbox_.All<RoomList>(watcher);
    ASSERT_EQ(pages.size(), c.pages.size()) << c.rooms << " rooms";
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].rooms.size(), c.pages[i]) << c.rooms << " rooms, page " << i;
      EXPECT_EQ(pages[i].complete, i == 0);
      EXPECT_EQ(pages[i].more, i + 1 < pages.size());
    }
    ++watcher;
  }
  // A change after the listing is one entry with neither flag.
  Send(PeerId(1), LeaveRoom{});
  auto after = outbox_.All<RoomList>(watcher - 1);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_FALSE(after.back().complete);
  EXPECT_FALSE(after.back().more);
  ASSERT_EQ(after.back().rooms.size(), 1u);
  EXPECT_TRUE(after.back().rooms[0].removed);
}

TEST_F(RoomServiceProtocolTest, EveryAcceptedPropertyChangeIsConfirmedToItsSenderEvenOneWithoutKeys) {
  Greet(1, "Ann");
  Greet(2, "Bob");
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(2, JoinRoom{"R", ""});
  size_t bobBefore = Count(2);
  Send(1, SetRoomProperties{{}});
  auto confirmed = outbox_.All<RoomPropertiesChanged>(1);
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].actor, 1);
  EXPECT_TRUE(confirmed[0].properties.empty());
  EXPECT_EQ(Count(2), bobBefore);  // the others hear nothing

  // With keys, the room hears those keys and the sender is one of the room.
  Send(1, SetRoomProperties{{{"owner", std::string("Ann")}}});
  auto both = outbox_.All<RoomPropertiesChanged>(2);
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0].properties.size(), 1u);
  EXPECT_EQ(outbox_.All<RoomPropertiesChanged>(1).size(), 2u);
  // A refused change (a password never travels as a property) is answered by the refusal only.
  Send(2, SetRoomProperties{{{"password", std::string("mine")}}});
  EXPECT_EQ(outbox_.All<RoomPropertiesChanged>(2).size(), 1u);
  EXPECT_EQ(outbox_.All<Refused>(2).back().code, ErrorCode::InvalidOptions);
}

TEST_F(RoomServiceProtocolTest, DestroyingAnUnknownObjectIsDroppedWithoutAnswerOrStrike) {
  Greet(1, "Ann");
  Greet(2, "Bob");
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(2, JoinRoom{"R", ""});
  Send(2, Instantiate{2001, "Crate", {}, {}});
  Send(1, DestroyObject{2001});  // the master's destroy wins the race
  size_t before1 = Count(1), before2 = Count(2);
  for (int i = 0; i < 10; ++i) Send(2, DestroyObject{2001}, 1.0 + i);  // more than the strikes allowed
  EXPECT_EQ(Count(1), before1);
  EXPECT_EQ(Count(2), before2);
  EXPECT_FALSE(outbox_.disconnected.count(2));
  EXPECT_TRUE(Logged("destroyed unknown object 2001"));
  EXPECT_EQ(outbox_.All<DestroyEvent>(2).size(), 1u);
}

TEST_F(RoomServiceProtocolTest, ARenameReachesEveryMemberOfTheRoomTheRenamerIncludedAndNobodyElse) {
  Greet(1, "Ann");
  Greet(2, "Bob");
  Greet(3, "Lobby");
  Greet(4, "Elsewhere");
  Send(3, JoinLobby{});
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(2, JoinRoom{"R", ""});
  Send(4, CreateRoom{"Other", 5, true, true, "", {}});
  Send(2, SetPlayerName{"Robert"});
  for (PeerId member : {PeerId(1), PeerId(2)}) {
    auto renamed = outbox_.All<PlayerRenamed>(member);
    ASSERT_EQ(renamed.size(), 1u) << "peer " << member;
    EXPECT_EQ(renamed[0].player, (PlayerInfo{2, "Robert"}));
  }
  EXPECT_TRUE(outbox_.All<PlayerRenamed>(3).empty());
  EXPECT_TRUE(outbox_.All<PlayerRenamed>(4).empty());
  // Outside a room nobody is told, and the new name is the one the next room sees.
  Send(3, SetPlayerName{"Lou"});
  Send(3, JoinRoom{"R", ""});
  EXPECT_TRUE(outbox_.All<PlayerRenamed>(3).empty());
  auto joined = outbox_.All<PlayerJoined>(1);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined.back().player.name, "Lou");
}

TEST_F(RoomServiceProtocolTest, OpenAndVisibleAreFixedAtCreation) {
  Greet(1, "Ann");
  Greet(2, "Bob");
  Greet(3, "Watcher");
  Send(3, JoinLobby{});
  Send(1, CreateRoom{"Closed", 5, true, false, "", {}});
  Send(1, SetRoomProperties{{{"isOpen", true}, {"open", true}}});  // plain properties, nothing more
  Send(2, JoinRoom{"Closed", ""});
  EXPECT_EQ(outbox_.All<Refused>(2).back().code, ErrorCode::RoomClosed);
  for (const RoomList& change : outbox_.All<RoomList>(3))
    for (const RoomInfo& info : change.rooms) EXPECT_FALSE(info.isOpen);
  Send(2, CreateRoom{"Hidden", 5, false, true, "", {}});
  for (const RoomList& change : outbox_.All<RoomList>(3))
    for (const RoomInfo& info : change.rooms) EXPECT_NE(info.name, "Hidden");
}

}  // namespace
}  // namespace rooms

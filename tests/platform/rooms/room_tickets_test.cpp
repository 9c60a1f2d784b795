// Who a player is in a room: the account behind its session ticket.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rooms/ticketed_rooms_fixture.h"

namespace rooms_test {
namespace {

using RoomTicketsTest = TicketedRoomsFixture;

TEST_F(RoomTicketsTest, AHelloWithoutAValidTicketOfItsOwnIsRefused) {
  Account ann = Open("Ann_1", "device-key-000001");
  Account bob = Open("Bob_1", "device-key-000002");
  std::string forged = ann.ticket;
  // Both names are five characters long, so only the name changes and the rest of Ann's ticket,
  // its MAC included, stays as issued. The ticket has to carry the name as plain text: if find
  // came up empty, replace would throw.
  forged.replace(forged.find("Ann_1"), 5, "Bob_1");
  std::string otherKey = ann.ticket;
  // Picks a digit that surely differs from the last one: '0' becomes '1', and anything else
  // becomes '0'.
  otherKey.back() = otherKey.back() == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string name;
    std::string ticket;
  };
  const std::vector<Case> cases = {
      {"no ticket", "Ann_1", ""},
      {"another player's ticket", "Ann_1", bob.ticket},
      {"a ticket renamed", "Bob_1", forged},
      {"a ticket whose MAC was changed", "Ann_1", otherKey},
      {"an identity token's kind", "Ann_1", "gs2" + ann.ticket.substr(3)},
      {"not a ticket at all", "Ann_1", std::string(64, 'a')},
  };
  for (const Case& c : cases) {
    TestPeer& p = Greet(c.name, c.ticket);
    EXPECT_FALSE(p.connected) << c.what;
    EXPECT_EQ(p.failCause, platform::DisconnectCause::ServerRefused) << c.what;
    // failCause says only that the server refused. The exact code is read by HelloRefusal from the
    // raw bytes the peer received.
    EXPECT_EQ(HelloRefusal(p), rooms::ErrorCode::InvalidTicket) << c.what;
  }
  EXPECT_EQ(std::string(rooms::ErrorMessage(rooms::ErrorCode::InvalidTicket)),
            "Sign in first: the session ticket is missing, altered, expired or another player's.");
}

TEST_F(RoomTicketsTest, AnExpiredTicketIsRefused) {
  Account ann = Open("Ann_2", "device-key-000003");
  // The room service reads this same clock through the fixture's unixSeconds, so adding 86400
  // seconds ages the ticket without waiting. The test relies on a ticket lasting no longer than a
  // day.
  accounts_.now += 24 * 3600;
  TestPeer& p = Greet("Ann_2", ann.ticket);
  EXPECT_FALSE(p.connected);
  EXPECT_EQ(HelloRefusal(p), rooms::ErrorCode::InvalidTicket);
}

// The clock stands still here, so expiry cannot explain a refusal; only the ended session can.
TEST_F(RoomTicketsTest, TheTicketOfAnEndedSessionIsRefusedBeforeItExpires) {
  enum class End { LogoutWithTicket, LogoutWithScoreToken, NewSignIn };
  struct Case {
    const char* what;
    End end;
  };
  const std::vector<Case> cases = {
      {"logged out with the ticket", End::LogoutWithTicket},
      {"logged out with the device's score token", End::LogoutWithScoreToken},
      {"the device signed in again", End::NewSignIn},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each round has its own names and devices, such as "Cy_1" on "device-key-000101" and "By_1"
    // on "device-key-000201", so a session ended in one round cannot affect the next.
    std::string name = "Cy_" + std::to_string(++n);
    std::string device = "device-key-00010" + std::to_string(n);
    Account old = Open(name, device);
    // Opened before the other session ends, so the later check would catch an ending that also
    // took other devices' tickets with it.
    Account bystander = Open("By_" + std::to_string(n), "device-key-00020" + std::to_string(n));
    std::string fresh;
    switch (c.end) {
      case End::LogoutWithTicket:
        ASSERT_EQ(accounts_.Post("/v1/sessions/logout", "{}", old.ticket).status, 200) << c.what;
        break;
      case End::LogoutWithScoreToken:
        ASSERT_EQ(accounts_.Post("/v1/sessions/logout", "{}", old.scoreToken).status, 200) << c.what;
        break;
      case End::NewSignIn:
        // Only this case fills fresh; the two logouts leave it empty and skip the last check of
        // the loop.
        fresh = Open(name, device).ticket;
        break;
    }
    TestPeer& p = Greet(name, old.ticket);
    EXPECT_FALSE(p.connected) << c.what;
    EXPECT_EQ(HelloRefusal(p), rooms::ErrorCode::InvalidTicket) << c.what;
    EXPECT_TRUE(Greet(bystander.username, bystander.ticket).connected)
        << c.what << ": another device's ticket";
    if (!fresh.empty()) {
      EXPECT_TRUE(Greet(name, fresh).connected) << c.what << ": the new ticket";
    }
  }
}

TEST_F(RoomTicketsTest, ThePlayersNameInTheRoomIsItsAccountsNameAndStaysSo) {
  Account ann = Open("Ann_3", "device-key-000004");
  Account bob = Open("Bob_3", "device-key-000005");
  // Ann gives her name in other letters (names compare without regard to case): the ticket's
  // spelling is the one the room shows.
  TestPeer& a = Greet("ann_3", ann.ticket);
  ASSERT_TRUE(a.connected);
  ASSERT_TRUE(a->CreateRoom("Named", {}));
  ASSERT_TRUE(Until([&] { return a->InRoom(); }));
  TestPeer& b = Greet("Bob_3", bob.ticket);
  ASSERT_TRUE(b.connected);
  ASSERT_TRUE(b->JoinRoom("Named"));
  // The two clients hear of the join in separate messages, so both sides are awaited before the
  // names are compared.
  ASSERT_TRUE(Until([&] { return b->InRoom() && a.Saw("entered:Bob_3"); }));
  std::vector<std::string> names;
  for (const auto& player : b->PlayerList()) names.push_back(player.name);
  // The order is part of the check: Ann, who created the room, comes before Bob.
  EXPECT_EQ(names, (std::vector<std::string>{"Ann_3", "Bob_3"}));

  // A rename to another player's name is refused and changes nothing.
  b->SetPlayerName("Ann_3");
  ASSERT_TRUE(Until([&] { return b.Saw("refused:" + std::to_string(int(rooms::ErrorCode::NotAllowed))); }));
  // Bob's leaving reaches Ann after anything the rename could have sent her, under the name she knows.
  ASSERT_TRUE(b->LeaveRoom());
  // Waiting for either name lets a rename that got through end the wait at once and fail the next
  // line, instead of running on to the frame bound.
  ASSERT_TRUE(Until([&] { return a.Saw("gone:Bob_3") || a.Saw("gone:Ann_3"); }));
  EXPECT_TRUE(a.Saw("gone:Bob_3"));
}

}  // namespace
}  // namespace rooms_test

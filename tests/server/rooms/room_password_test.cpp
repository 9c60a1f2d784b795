// Room passwords reach the service sealed to its key for one connection: it opens and checks them
// as before, and refuses what does not open, what was copied from another connection and any
// password sent as a plain property.
#include <gtest/gtest.h>

#include <sodium.h>

#include "protocol/sealed_password.h"
#include "tests/server/rooms/fake_outbox.h"

namespace rooms {
namespace {

// Follows a room password from the client's sealing to the service's answer. A peer connects and
// says hello, takes the server's key and its own challenge from the Welcome, and seals the
// password with both; the outbox then shows whether it entered a room or was refused. Greeting
// therefore has to come before sealing. Log lines and sent bytes are kept as well, so that the
// tests can search them for passwords in the clear.
class RoomPasswordTest : public ::testing::Test {
 protected:
  RoomPasswordTest() {
    options_.log = [this](std::string_view line) { log_.emplace_back(line); };
    options_.allowUnticketed = true;
    service_ = std::make_unique<RoomService>(options_, outbox_);
  }
  void Send(PeerId peer, const Message& m) { service_->OnReceive(peer, Encode(m), 0); }
  // Connects and says hello; returns the Welcome, with the key and this connection's challenge.
  Welcome Greet(PeerId peer, const std::string& name) {
    service_->OnConnect(peer, "127.0.0.1:" + std::to_string(peer), 0);
    Send(peer, Hello{"v1", 0, name});
    auto welcomes = outbox_.All<Welcome>(peer);
    // Exactly one, so a peer number can be greeted only once in a test.
    EXPECT_EQ(welcomes.size(), 1u);
    return welcomes.empty() ? Welcome{} : welcomes.back();
  }
  static std::string Sealed(const std::string& password, const Welcome& w) {
    return SealPassword(password, w.roomKey, w.challenge).value();
  }
  // As a client that does not hold to the 64-byte limit seals it.
  static std::string SealedUnchecked(const std::string& password, const Welcome& w) {
    // The sealed text is the challenge followed directly by the password. The 64-byte password
    // that is accepted further down shows that the service reads this same layout.
    std::string plain(w.challenge.begin(), w.challenge.end());
    plain += password;
    // A sealed box is longer than its text by a fixed amount, and libsodium writes that full
    // length into the buffer.
    std::string box(plain.size() + crypto_box_SEALBYTES, '\0');
    crypto_box_seal(reinterpret_cast<unsigned char*>(box.data()),
                    reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), w.roomKey.data());
    return box;
  }
  std::vector<ErrorCode> Refusals(PeerId peer) const {
    std::vector<ErrorCode> codes;
    for (const Refused& r : outbox_.All<Refused>(peer)) codes.push_back(r.code);
    return codes;
  }
  // Tells whether a JoinedRoom was ever recorded, not whether the peer is in a room now. Clearing
  // the inbox resets it.
  bool InRoom(PeerId peer) const { return !outbox_.All<JoinedRoom>(peer).empty(); }
  bool Logged(const std::string& part) const {
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  RoomServiceOptions options_;
  FakeOutbox outbox_;
  std::vector<std::string> log_;
  // Declared last and so destroyed first, while the outbox and the log that its callback writes to
  // still exist.
  std::unique_ptr<RoomService> service_;
};

TEST_F(RoomPasswordTest, TheWelcomeAnnouncesOneKeyAndAChallengePerConnection) {
  Welcome ann = Greet(1, "Ann");
  Welcome bob = Greet(2, "Bob");
  EXPECT_EQ(ann.roomKey, service_->roomKey());
  EXPECT_EQ(bob.roomKey, ann.roomKey);
  EXPECT_NE(bob.challenge, ann.challenge);
}

TEST_F(RoomPasswordTest, TheRightPasswordJoinsAndEveryOtherIsRefused) {
  Welcome ann = Greet(1, "Ann");
  Send(1, CreateRoom{"Locked", 5, true, true, Sealed("s3cret-pw", ann), {}});
  ASSERT_TRUE(InRoom(1));
  EXPECT_TRUE(outbox_.All<JoinedRoom>(1)[0].properties.empty()) << "the password is no property";

  RoomKeyPair otherServer;
  struct Case {
    const char* name;
    PeerId peer;
    // A function, because the challenge it seals with exists only once the row's peer has been
    // greeted.
    std::function<std::string(const Welcome&)> password;
    bool joins;
  };
  // Right password and right key, but Ann's challenge: when peer 5 sends it, only the challenge
  // can give it away.
  std::string annsBox = Sealed("s3cret-pw", ann);
  const Case cases[] = {
      {"a wrong password", 2, [](const Welcome& w) { return Sealed("wrong-pw", w); }, false},
      {"no password", 3, [](const Welcome&) { return std::string(); }, false},
      {"sealed for another server's key", 4,
       [&](const Welcome& w) {
         return SealPassword("s3cret-pw", otherServer.publicKey(), w.challenge).value();
       },
       false},
      {"the creator's sealed box, copied off the wire", 5, [&](const Welcome&) { return annsBox; }, false},
      {"a password over 64 bytes", 7,
       [](const Welcome& w) { return SealedUnchecked(std::string(65, 'p'), w); }, false},
      {"the right password", 6, [](const Welcome& w) { return Sealed("s3cret-pw", w); }, true},
  };
  // A new peer for each row keeps its list of refusals down to one entry. The right password goes
  // last, so it also shows that the failed tries before it did not shut the room.
  for (const Case& c : cases) {
    Welcome w = Greet(c.peer, "P" + std::to_string(c.peer));
    Send(c.peer, JoinRoom{"Locked", c.password(w)});
    EXPECT_EQ(InRoom(c.peer), c.joins) << c.name;
    if (!c.joins) {
      EXPECT_EQ(Refusals(c.peer), std::vector<ErrorCode>{ErrorCode::WrongPassword}) << c.name;
    }
    EXPECT_FALSE(outbox_.disconnected.count(c.peer)) << c.name << ": a refusal, not a strike";
  }
  EXPECT_TRUE(Logged("event=wrong_room_password peer=2"));
  // Looks for the start of the room's real password, which the failed tries must not bring into
  // the log either.
  for (const auto& line : log_) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(RoomPasswordTest, ARoomWithAPasswordOver64BytesIsRefusedWithItsCodeNotStruck) {
  Welcome ann = Greet(1, "Ann");
  Send(1, CreateRoom{"Long", 5, true, true, SealedUnchecked(std::string(200, 'p'), ann), {}});
  EXPECT_FALSE(InRoom(1));
  EXPECT_EQ(Refusals(1), std::vector<ErrorCode>{ErrorCode::InvalidOptions});
  EXPECT_FALSE(outbox_.disconnected.count(1));
  // The same name again: had the refused request left a room behind, this one would be refused as
  // a duplicate.
  Send(1, CreateRoom{"Long", 5, true, true, SealedUnchecked(std::string(64, 'p'), ann), {}});
  EXPECT_TRUE(InRoom(1)) << "64 bytes is the limit, and within it";
}

TEST_F(RoomPasswordTest, APlainPasswordPropertyIsRefusedAndOnlyTheMasterChangesIt) {
  Welcome ann = Greet(1, "Ann");
  Send(1, CreateRoom{"Plain", 5, true, true, "", {{"password", std::string("in-the-clear")}}});
  EXPECT_FALSE(InRoom(1));
  EXPECT_EQ(Refusals(1), std::vector<ErrorCode>{ErrorCode::InvalidOptions});
  RoomKeyPair otherServer;
  // Carries Ann's own challenge, so the foreign key is the only thing wrong with it.
  Send(1, CreateRoom{"Foreign",
                     5,
                     true,
                     true,
                     SealPassword("pw-1234", otherServer.publicKey(), ann.challenge).value(),
                     {}});
  EXPECT_FALSE(InRoom(1)) << "a box that does not open makes no room";
  EXPECT_TRUE(Logged("event=sealed_password_refused peer=1"));

  Send(1, CreateRoom{"Open", 5, true, true, "", {}});
  ASSERT_TRUE(InRoom(1));
  Welcome bob = Greet(2, "Bob");
  Send(2, JoinRoom{"Open", Sealed("anything", bob)});
  ASSERT_TRUE(InRoom(2)) << "a room without a password takes any";

  // Drops the earlier refusals, so that the lists below hold only what follows. The raw bytes
  // stay, and the search at the end covers the whole test.
  outbox_.inbox.clear();
  // One forbidden key refuses the whole request, so the harmless owner entry must not reach Bob
  // either.
  Send(1, SetRoomProperties{{{"password", std::string("in-the-clear")}, {"owner", std::string("Ann")}}});
  EXPECT_EQ(Refusals(1), std::vector<ErrorCode>{ErrorCode::InvalidOptions});
  EXPECT_TRUE(outbox_.All<RoomPropertiesChanged>(2).empty()) << "nothing of it was applied";
  // Bob's box is properly sealed, so what is refused is his standing in the room, not the
  // password.
  Send(2, SetRoomPassword{Sealed("bobs-pw", bob)});
  EXPECT_EQ(Refusals(2), std::vector<ErrorCode>{ErrorCode::NotAllowed});
  Send(1, SetRoomPassword{Sealed("n3w-pw", ann)});

  Welcome cy = Greet(3, "Cy");
  // Would let Cy in if Bob's refused change had taken effect after all.
  Send(3, JoinRoom{"Open", Sealed("bobs-pw", cy)});
  EXPECT_FALSE(InRoom(3));
  // Sealed with the same challenge as the failed try: a challenge belongs to the connection and is
  // not used up by one attempt.
  Send(3, JoinRoom{"Open", Sealed("n3w-pw", cy)});
  EXPECT_TRUE(InRoom(3));
  for (PeerId p : {1, 2, 3})
    for (const auto& bytes : outbox_.raw[p])
      for (const char* secret : {"n3w-pw", "bobs-pw", "in-the-clear", "anything"})
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find(secret), std::string::npos) << "sent to " << p;
}

}  // namespace
}  // namespace rooms

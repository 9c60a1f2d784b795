// Random and mutated bytes into the decoder and into the room rules: nothing crashes, whatever
// decodes re-encodes to the same bytes, and the rooms stay consistent. Iterations are bounded
// and seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "tests/server/rooms/fake_outbox.h"
#include "tests/server/rooms/sample_messages.h"

namespace rooms {
namespace {

// Damages encoded messages and feeds them, with random bytes and valid traffic, to the codec and
// to a RoomService. Mutate makes the damage and ExpectCanonical judges the decoder; the last test
// instead rebuilds each peer's view of its room from the messages in a FakeOutbox and checks that
// view. Each test owns its generator with a fixed seed, so the order of the rng calls is part of
// what makes a run repeatable. Adding or moving a draw changes the inputs that follow it.
std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, std::mt19937& rng) {
  static const uint8_t kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x20, 0xC0};
  int edits = 1 + int(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    // An empty buffer gives position 0, which avoids a modulo by zero and is still a valid place
    // to insert. The position is drawn afresh for each edit because earlier edits change the size.
    size_t at = bytes.empty() ? 0 : rng() % bytes.size();
    switch (rng() % 6) {
      case 0:
        if (!bytes.empty()) bytes[at] ^= uint8_t(1u << (rng() % 8));
        break;
      case 1:
        if (!bytes.empty()) bytes[at] = kEdges[rng() % std::size(kEdges)];
        break;
      case 2:
        bytes.insert(bytes.begin() + at, uint8_t(rng()));
        break;
      case 3:
        if (!bytes.empty()) bytes.erase(bytes.begin() + at);
        break;
      case 4:
        // The position is below the size, so a non-empty buffer loses at least one byte, and
        // position 0 empties it. Only an insertion can fill it again.
        bytes.resize(at);
        break;  // truncate
      case 5:
        // Leaves the version and type bytes alone so that the damage lands in the body. With 10
        // bytes the index runs from 2 to 9.
        if (bytes.size() > 2) bytes[2 + rng() % (bytes.size() - 2)] = 0xFF;
        break;
    }
  }
  return bytes;
}

// The input is not compared with its own encoding. What must hold is that the encoding of a
// decoded message decodes again and then encodes to the same bytes. A refusal has to come with an
// error text.
void ExpectCanonical(std::span<const uint8_t> bytes) {
  DecodeResult d = Decode(bytes);
  if (!d.ok) {
    EXPECT_FALSE(d.error.empty());
    return;
  }
  std::vector<uint8_t> again = Encode(d.message);
  DecodeResult d2 = Decode(again);
  ASSERT_TRUE(d2.ok) << d2.error;
  EXPECT_EQ(Encode(d2.message), again);
}

TEST(RoomCodecFuzz, RandomBytes) {
  std::mt19937 rng(20261223);
  for (int i = 0; i < 30000; ++i) {
    std::vector<uint8_t> bytes(rng() % 96);
    for (auto& b : bytes) b = uint8_t(rng());
    // Mostly well-formed headers, so that the bodies get exercised.
    if (bytes.size() >= 2 && rng() % 4 != 0) {
      bytes[0] = kProtocolVersion;
      auto all = OneOfEach();
      // The type comes from a sample message, so it is one the codec knows, while the body stays
      // random.
      bytes[1] = uint8_t(TypeOf(all[rng() % all.size()]));
    }
    ExpectCanonical(bytes);
    // A fatal assertion in ExpectCanonical leaves only that helper, so the loop has to look for
    // the failure itself.
    if (HasFailure()) return;
  }
}

TEST(RoomCodecFuzz, MutatedMessages) {
  std::mt19937 rng(7);
  auto all = OneOfEach();
  int decoded = 0;
  for (int i = 0; i < 30000; ++i) {
    std::vector<uint8_t> bytes = Mutate(Encode(all[rng() % all.size()]), rng);
    // Decoded here only for the count; ExpectCanonical decodes the same bytes again for its
    // checks.
    decoded += Decode(bytes).ok ? 1 : 0;
    ExpectCanonical(bytes);
    if (HasFailure()) return;
  }
  // Some mutations keep a message valid; most must not. Both paths were taken.
  EXPECT_GT(decoded, 100);
  EXPECT_LT(decoded, 29000);
}

// What one peer believes about its room, built only from what the server told it.
struct Mirror {
  // False until a JoinedRoom arrives and again after LeftRoom; the membership checks apply only
  // while it is true.
  bool inRoom = false;
  int32_t actor = 0;
  int32_t master = 0;
  std::set<int32_t> players;
};

TEST(RoomCodecFuzz, TheRoomRulesStayConsistentUnderHostileTraffic) {
  FakeOutbox outbox;
  RoomServiceOptions options;
  options.log = [](std::string_view) {};
  options.maxPlayersPerRoom = 5;
  // The outbox is declared earlier, so it is destroyed after the service that was given it.
  RoomService service(options, outbox);
  std::mt19937 rng(99);
  constexpr PeerId kPeers = 8;
  std::map<PeerId, Mirror> mirrors;
  // How many inbox entries of a peer have been replayed. Entries survive a disconnect without
  // harm, because peer ids only count up and are not reused.
  std::map<PeerId, size_t> seen;
  std::set<PeerId> connected;
  PeerId nextPeer = 1;
  const char* roomNames[] = {"A", "B", "C"};
  auto all = OneOfEach();
  double now = 0;
  int joins = 0, handOvers = 0;

  auto randomValid = [&](PeerId) -> Message {
    std::string room = roomNames[rng() % 3];
    switch (rng() % 9) {
      case 0:
        return Hello{rng() % 5 ? "v1" : "v2", 0, "P"};
      case 1:
        return JoinLobby{};
      case 2:
        // Room sizes run from 0 to 6 while the service allows 5, so some requests ask for more
        // than the limit.
        return CreateRoom{room, uint8_t(rng() % 7), true, rng() % 5 != 0, rng() % 3 ? "" : "pw", {}};
      case 3:
        return JoinRoom{room, rng() % 2 ? "" : "pw"};
      case 4:
        return LeaveRoom{};
      case 5:
        return SetRoomProperties{{{"owner", std::string("x")}, {"password", std::string("pw")}}};
      case 6:
        return RemoteCall{int32_t(rng() % 3000), "LoadLevel", {true}};
      case 7:
        return Instantiate{int32_t(rng() % 6000), "Crate", {}, {}};
      default:
        return DestroyObject{int32_t(rng() % 6000)};
    }
  };

  for (int step = 0; step < 20000; ++step) {
    now += 0.01;
    if (connected.size() < kPeers && rng() % 10 == 0) {
      PeerId p = nextPeer++;
      connected.insert(p);
      service.OnConnect(p, "fuzz", now);
      service.OnReceive(p, Encode(Hello{"v1", 0, "P" + std::to_string(p)}), now);
    }
    if (connected.empty()) continue;
    auto it = connected.begin();
    std::advance(it, rng() % connected.size());
    PeerId peer = *it;
    int pick = int(rng() % 100);
    // Of 100 picks, 2 disconnect the peer, 90 send a well-formed message and 8 send a mutated one.
    if (pick < 2) {
      service.OnDisconnect(peer);
      connected.erase(peer);
      mirrors.erase(peer);
      // Skips the replay for this step. What the others were told about the departure stays in
      // their inboxes and is read on a later step, since seen has not moved.
      continue;
    }
    std::vector<uint8_t> bytes =
        pick < 92 ? Encode(randomValid(peer)) : Mutate(Encode(all[rng() % all.size()]), rng);
    service.OnReceive(peer, bytes, now);
    // The service may have thrown the sender out for this message; its mirror goes too, so that it
    // is no longer checked.
    if (outbox.disconnected.count(peer)) {
      connected.erase(peer);
      mirrors.erase(peer);
    }

    // Replay what each connected peer received since last time into its mirror and check it.
    for (PeerId p : connected) {
      auto& inbox = outbox.inbox[p];
      Mirror& m = mirrors[p];
      for (size_t k = seen[p]; k < inbox.size(); ++k) {
        Message& msg = inbox[k];
        if (auto* j = std::get_if<JoinedRoom>(&msg)) {
          ++joins;
          // A join replaces the whole mirror, so players of an earlier room cannot linger. The
          // player list sent with it must include the peer itself, which the check after each
          // message relies on.
          m = Mirror{true, j->actor, j->masterActor, {}};
          for (auto& pl : j->players) m.players.insert(pl.actor);
          ASSERT_LE(m.players.size(), 5u);
        } else if (std::holds_alternative<LeftRoom>(msg)) {
          m = Mirror{};
        } else if (auto* pj = std::get_if<PlayerJoined>(&msg)) {
          m.players.insert(pj->player.actor);
          ASSERT_LE(m.players.size(), 5u);
        } else if (auto* pl = std::get_if<PlayerLeft>(&msg)) {
          m.players.erase(pl->actor);
        } else if (auto* mc = std::get_if<MasterChanged>(&msg)) {
          m.master = mc->actor;
          ++handOvers;
        }
        if (m.inRoom) {
          ASSERT_TRUE(m.players.count(m.actor)) << "peer " << p << " is not in its own room";
        }
      }
      // Advanced only after the batch. The master is checked after it too, because the old
      // master's PlayerLeft may come before MasterChanged, leaving a master outside the room for a
      // moment.
      seen[p] = inbox.size();
      // Once the batch is applied, the master is a member of the room.
      if (m.inRoom) {
        ASSERT_TRUE(m.players.count(m.master)) << "peer " << p << " has a master outside the room";
      }
      for (const auto& raw : outbox.raw[p]) {
        std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
        ASSERT_EQ(text.find("pw"), std::string_view::npos) << "a password reached peer " << p;
      }
      // Emptied so that each sent buffer is searched once; the decoded inbox is kept and tracked
      // through seen instead.
      outbox.raw[p].clear();
    }
  }
  EXPECT_EQ(outbox.undecodable, 0);
  EXPECT_GT(service.stats().dropped, 100u);
  // The traffic reached the interesting states, not only the refusals.
  EXPECT_GT(joins, 100);
  EXPECT_GT(handOvers, 10) << joins;
}

}  // namespace
}  // namespace rooms

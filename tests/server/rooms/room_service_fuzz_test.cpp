// Valid, random and mutated messages into the room rules: nothing crashes, the rooms stay
// consistent and no password reaches a peer. Iterations are bounded and seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "protocol/sealed_password.h"
#include "tests/protocol/message_mutator.h"
#include "tests/protocol/sample_messages.h"
#include "tests/server/rooms/fake_outbox.h"

namespace rooms {
namespace {

// What one peer believes about its room, built only from what the server told it.
struct Mirror {
  bool inRoom = false;
  int32_t actor = 0;
  int32_t master = 0;
  std::set<int32_t> players;
};

TEST(RoomServiceFuzz, TheRoomRulesStayConsistentUnderHostileTraffic) {
  FakeOutbox outbox;
  RoomServiceOptions options;
  options.log = [](std::string_view) {};
  options.allowUnticketed = true;
  options.maxPlayersPerRoom = 5;
  RoomService service(options, outbox);
  std::mt19937 rng(99);
  constexpr PeerId kPeers = 8;
  std::map<PeerId, Mirror> mirrors;
  std::map<PeerId, size_t> seen;
  std::set<PeerId> connected;
  PeerId nextPeer = 1;
  const char* roomNames[] = {"A", "B", "C"};
  auto all = OneOfEach();
  double now = 0;
  int joins = 0, handOvers = 0;

  // Sealed for the peer's own connection, so that the service opens it.
  auto sealed = [&](PeerId peer) {
    auto welcomes = outbox.All<Welcome>(peer);
    if (welcomes.empty() || rng() % 3 == 0) return std::string();
    return SealPassword("fuzz-secret", welcomes.back().roomKey, welcomes.back().challenge).value();
  };
  auto randomValid = [&](PeerId peer) -> Message {
    std::string room = roomNames[rng() % 3];
    switch (rng() % 10) {
      case 0:
        return Hello{rng() % 5 ? "v1" : "v2", 0, "P"};
      case 1:
        return JoinLobby{};
      case 2:
        return CreateRoom{room, uint8_t(rng() % 7), true, rng() % 5 != 0, sealed(peer), {}};
      case 3:
        return JoinRoom{room, sealed(peer)};
      case 4:
        return LeaveRoom{};
      case 5:
        return SetRoomProperties{{{"owner", std::string("x")}, {"password", std::string("fuzz-secret")}}};
      case 9:
        return SetRoomPassword{sealed(peer)};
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
      service.OnReceive(p, Encode(Hello{"v1", 0, std::string("P").append(std::to_string(p))}), now);
    }
    if (connected.empty()) continue;
    auto it = connected.begin();
    std::advance(it, rng() % connected.size());
    PeerId peer = *it;
    int pick = int(rng() % 100);
    if (pick < 2) {
      service.OnDisconnect(peer);
      connected.erase(peer);
      mirrors.erase(peer);
      continue;
    }
    std::vector<uint8_t> bytes =
        pick < 92 ? Encode(randomValid(peer)) : Mutate(Encode(all[rng() % all.size()]), rng);
    service.OnReceive(peer, bytes, now);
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
      seen[p] = inbox.size();
      // Once the batch is applied, the master is a member of the room.
      if (m.inRoom) {
        ASSERT_TRUE(m.players.count(m.master)) << "peer " << p << " has a master outside the room";
      }
      for (const auto& raw : outbox.raw[p]) {
        std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
        ASSERT_EQ(text.find("fuzz-secret"), std::string_view::npos) << "a password reached peer " << p;
      }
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

// The room service's figures as a host reads them: what the rules count, and how the probe shows
// them on /metrics and /healthz.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "protocol/sealed_password.h"
#include "server/rooms/room_service_probe.h"
#include "tests/server/rooms/fake_outbox.h"

namespace rooms {
namespace {

// Drives a room service by direct calls, with a recording outbox in place of sockets, and compares
// the figures it leaves behind. The service counts into the fixture's metrics object, Read takes a
// snapshot of it, and the probe turns a snapshot into metrics text or a health verdict. A peer has
// to be greeted before it can create or join a room. The probe tests at the end do without the
// fixture and write to a metrics object themselves, with times they choose.
class RoomMetricsTest : public ::testing::Test {
 protected:
  RoomMetricsTest() {
    options_.log = [](std::string_view) {};
    options_.allowUnticketed = true;
    // The service counts through this pointer, so metrics_ has to outlive it.
    options_.metrics = &metrics_;
    options_.maxPlayersPerRoom = 5;
    service_ = std::make_unique<RoomService>(options_, outbox_);
  }
  void Send(PeerId peer, const Message& m) { service_->OnReceive(peer, Encode(m), 0); }
  // Only for a region the service accepts: back() on an empty list is undefined, so a peer that
  // gets no Welcome cannot go through here. The test of a refused region connects its peer by
  // hand.
  void Greet(PeerId peer, uint8_t region = 0) {
    service_->OnConnect(peer, "127.0.0.1:" + std::to_string(peer), 0);
    Send(peer, Hello{"v1", region, "P" + std::to_string(peer)});
    welcomes_[peer] = outbox_.All<Welcome>(peer).back();
  }
  // A room password as the peer's client seals it to the server's key and its challenge.
  std::string Sealed(PeerId peer, const std::string& password) {
    // Needs Greet first. For an unknown peer, operator[] would quietly insert a default Welcome
    // and the box would be sealed to the wrong key and challenge.
    return SealPassword(password, welcomes_[peer].roomKey, welcomes_[peer].challenge).value();
  }
  RoomMetrics::Snapshot Read() const { return metrics_.Read(RoomMetrics::Clock::now()); }

  RoomMetrics metrics_;
  RoomServiceOptions options_;
  FakeOutbox outbox_;
  // Members are destroyed in reverse order, so the service goes before the outbox and the metrics
  // it was given.
  std::unique_ptr<RoomService> service_;
  std::map<PeerId, Welcome> welcomes_;
};

TEST_F(RoomMetricsTest, PlayersRoomsJoinsAndRefusalsAreCountedByRegionAndCode) {
  for (PeerId p = 1; p <= 6; ++p) Greet(p, p <= 5 ? 0 : 1);  // five in eu, one in us
  Send(1, CreateRoom{"Full", 2, true, true, "", {}});
  Send(2, JoinRoom{"Full", ""});
  Send(3, JoinRoom{"Full", ""});                       // RoomFull
  Send(3, JoinRoom{"Nowhere", ""});                    // RoomNotFound
  Send(4, CreateRoom{"Full", 2, true, true, "", {}});  // RoomExists
  Send(4, CreateRoom{"Locked", 5, true, true, Sealed(4, "pw"), {}});
  Send(5, JoinRoom{"Locked", Sealed(5, "wrong")});  // WrongPassword
  Send(6, CreateRoom{"Abroad", 5, true, true, "", {}});

  RoomMetrics::Snapshot s = Read();
  EXPECT_EQ(s.playersConnected, 6);
  // Full and Locked are in region 0, with peers 1 and 2 in the first and peer 4 in the second,
  // which makes two rooms and three players. Abroad, with peer 6, is alone in region 1.
  EXPECT_EQ(s.roomsByRegion[0], 2);
  EXPECT_EQ(s.roomsByRegion[1], 1);
  EXPECT_EQ(s.playersInRoomsByRegion[0], 3);
  EXPECT_EQ(s.playersInRoomsByRegion[1], 1);
  EXPECT_EQ(s.roomsCreated, 3u);
  // Only peer 2 counts. The three creators entered their rooms without a join, and refused joins
  // are not counted here.
  EXPECT_EQ(s.joins, 1u);
  for (ErrorCode code :
       {ErrorCode::RoomFull, ErrorCode::RoomNotFound, ErrorCode::RoomExists, ErrorCode::WrongPassword})
    EXPECT_EQ(s.refusals[size_t(code)], 1u) << ErrorCodeName(code);

  // The 7 is handed in by the caller and comes back as the dropped datagrams line; it is not part
  // of the snapshot.
  std::string text = RoomServiceProbe::MetricsText(s, 7);
  // The newline closing each expected line keeps a value of 6 from matching 60. TooManyRooms never
  // happened here, yet its line must be present with a 0.
  for (const char* line :
       {"sortsmash_rooms_players 6\n", "sortsmash_rooms_rooms{region=\"eu\"} 2\n",
        "sortsmash_rooms_rooms{region=\"us\"} 1\n", "sortsmash_rooms_players_in_rooms{region=\"eu\"} 3\n",
        "sortsmash_rooms_joins_total 1\n", "sortsmash_rooms_created_total 3\n",
        "sortsmash_rooms_refusals_total{code=\"RoomFull\"} 1\n",
        "sortsmash_rooms_refusals_total{code=\"TooManyRooms\"} 0\n",
        "sortsmash_rooms_datagrams_dropped_total 7\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  // Leaving closes what empties: the gauges come back down, the counters stay.
  for (PeerId p = 1; p <= 6; ++p) service_->OnDisconnect(p);
  // A snapshot does not follow later changes, so it has to be read again.
  s = Read();
  EXPECT_EQ(s.playersConnected, 0);
  EXPECT_EQ(s.rooms(), 0);
  EXPECT_EQ(s.playersInRooms(), 0);
  EXPECT_EQ(s.roomsCreated, 3u);
  // Peers 3 and 5 never got into a room and still count: this tallies ended connections, not rooms
  // left.
  EXPECT_EQ(s.disconnects[size_t(DisconnectKind::Left)], 6u);
}

TEST_F(RoomMetricsTest, RemoteCallsAndTheirCopiesAreCountedApart) {
  for (PeerId p = 1; p <= 3; ++p) Greet(p);
  Send(1, CreateRoom{"R", 5, true, true, "", {}});
  Send(2, JoinRoom{"R", ""});
  Send(3, JoinRoom{"R", ""});
  // A baseline, so that copies sent while the room was being set up do not enter the sum.
  uint64_t copiesBefore = Read().copiesSent;
  for (int i = 0; i < 10; ++i) Send(1, RemoteCall{1, "TickRPC", {int32_t(i)}});
  RoomMetrics::Snapshot s = Read();
  EXPECT_EQ(s.remoteCalls, 10u);
  EXPECT_EQ(s.copiesSent - copiesBefore, 30u);  // each call to all three players
  // Three hellos, then one create and two joins, then ten calls: 16 messages. Connecting is not a
  // message.
  EXPECT_EQ(s.messagesReceived, 3u + 3u + 10u);
}

TEST_F(RoomMetricsTest, StrikesDropsAndKicksHaveTheirReasons) {
  Greet(1);
  Send(1, LeaveRoom{});                                     // not in a room: dropped, no strike
  Send(1, RemoteCall{1, "Lost", {}});                       // likewise
  Send(1, Hello{"v1", 0, "again"});                         // strike: hello twice
  service_->OnReceive(1, std::vector<uint8_t>{1, 200}, 0);  // strike: malformed
  service_->OnConnect(2, "127.0.0.1:2", 0);
  Send(2, JoinLobby{});             // strike: no hello
  Send(2, Hello{"v1", 99, "far"});  // refused region: kicked

  RoomMetrics::Snapshot s = Read();
  EXPECT_EQ(s.dropped[size_t(DropReason::NotInRoom)], 2u);
  EXPECT_EQ(s.strikes[size_t(StrikeReason::HelloTwice)], 1u);
  EXPECT_EQ(s.strikes[size_t(StrikeReason::Malformed)], 1u);
  EXPECT_EQ(s.strikes[size_t(StrikeReason::NoHello)], 1u);
  EXPECT_EQ(s.disconnects[size_t(DisconnectKind::Refused)], 1u);
  // A refused region is counted twice over, as a refusal by code and as a disconnect by kind.
  EXPECT_EQ(s.refusals[size_t(ErrorCode::UnknownRegion)], 1u);
  // Peer 2 is already off the gauge although the test never reports its disconnect; the service
  // takes it off when it refuses the peer.
  EXPECT_EQ(s.playersConnected, 1);

  // Peer 1 comes in with two strikes, so maxStrikes more are sure to reach the limit. Messages
  // that arrive after the cut must not count a second disconnect.
  for (int i = 0; i < options_.maxStrikes; ++i) service_->OnReceive(1, std::vector<uint8_t>{1, 200}, 0);
  s = Read();
  EXPECT_EQ(s.disconnects[size_t(DisconnectKind::Misbehaving)], 1u);
  EXPECT_EQ(s.playersConnected, 0);
  EXPECT_EQ(outbox_.disconnected.at(1), DisconnectReason::Misbehaving);
}

TEST_F(RoomMetricsTest, AStoppingServiceNeitherCreatesNorJoinsRooms) {
  Greet(1);
  Greet(2);
  Send(1, CreateRoom{"Before", 5, true, true, "", {}});
  // Comes after the first room is made, so that the join below has a real target and can be
  // refused only because the service is stopping.
  service_->BeginStopping();
  Send(2, JoinRoom{"Before", ""});
  Send(2, CreateRoom{"After", 5, true, true, "", {}});
  RoomMetrics::Snapshot s = Read();
  EXPECT_EQ(s.rooms(), 1);
  EXPECT_EQ(s.joins, 0u);
  // Both are answered with the going-away code, never left without a word.
  EXPECT_EQ(s.refusals[size_t(ErrorCode::ServerGoingAway)], 2u);
  auto refused = outbox_.All<Refused>(2);
  ASSERT_EQ(refused.size(), 2u);
  for (const Refused& r : refused) EXPECT_EQ(r.code, ErrorCode::ServerGoingAway);
  EXPECT_TRUE(outbox_.All<JoinedRoom>(2).empty());
}

TEST(RoomServiceProbe, HealthFailsWhileStartingStoppingOrStalled) {
  using std::chrono::milliseconds;
  RoomMetrics metrics;
  // One fixed instant with offsets added to it stands for passing time, so the test never sleeps.
  auto now = RoomMetrics::Clock::now();
  EXPECT_FALSE(RoomServiceProbe::Health(metrics.Read(now), milliseconds(2000)).healthy);  // no loop yet

  metrics.LoopStarted(0, now);
  metrics.PassDone(0, now, 0.0002);
  // The last pass is 1500 ms old, within the limit of 2000. At 2500 ms below it is over, and the
  // reason gives that age as 2.5 s.
  EXPECT_TRUE(RoomServiceProbe::Health(metrics.Read(now + milliseconds(1500)), milliseconds(2000)).healthy);
  server::ServiceHealth stalled =
      RoomServiceProbe::Health(metrics.Read(now + milliseconds(2500)), milliseconds(2000));
  EXPECT_FALSE(stalled.healthy);
  EXPECT_EQ(stalled.reason, "rooms: loop stalled for 2.5 s");

  // A second loop that stalls is seen even while the first one runs on.
  metrics.LoopStarted(1, now);
  // Loop 0 has just finished a pass, but loop 1 has shown nothing since it started 3000 ms ago,
  // and that alone fails the check.
  metrics.PassDone(0, now + milliseconds(3000), 0.0001);
  EXPECT_FALSE(RoomServiceProbe::Health(metrics.Read(now + milliseconds(3000)), milliseconds(2000)).healthy);
  metrics.LoopStopped(1);
  // A stopped loop is no longer watched, so only the fresh loop 0 is judged.
  EXPECT_TRUE(RoomServiceProbe::Health(metrics.Read(now + milliseconds(3000)), milliseconds(2000)).healthy);

  metrics.SetStopping();
  EXPECT_EQ(RoomServiceProbe::Health(metrics.Read(now + milliseconds(3000)), milliseconds(2000)).reason,
            "draining");
}

TEST(RoomServiceProbe, PassTimesFillTheHistogramCumulatively) {
  RoomMetrics metrics;
  auto now = RoomMetrics::Clock::now();
  // Each bucket counts the passes up to its bound: 0.00005 gives 1 at 0.0001, the two of 0.0003
  // make 3 at 0.0005, 0.02 makes 4 at 1, and 5.0 lies above that bound and shows only in +Inf, as
  // the fifth.
  for (double seconds : {0.00005, 0.0003, 0.0003, 0.02, 5.0}) metrics.PassDone(0, now, seconds);
  RoomMetrics::Snapshot s = metrics.Read(now);
  std::string text = RoomServiceProbe::MetricsText(s, std::nullopt);
  EXPECT_NE(text.find("sortsmash_rooms_loop_pass_seconds_bucket{le=\"0.0001\"} 1\n"), std::string::npos);
  EXPECT_NE(text.find("sortsmash_rooms_loop_pass_seconds_bucket{le=\"0.0005\"} 3\n"), std::string::npos);
  EXPECT_NE(text.find("sortsmash_rooms_loop_pass_seconds_bucket{le=\"1\"} 4\n"), std::string::npos);
  EXPECT_NE(text.find("sortsmash_rooms_loop_pass_seconds_bucket{le=\"+Inf\"} 5\n"), std::string::npos);
  EXPECT_NE(text.find("sortsmash_rooms_loop_pass_seconds_count 5\n"), std::string::npos);
  EXPECT_EQ(text.find("datagrams_dropped"), std::string::npos);  // unknown: left out, not 0
}

TEST(RoomServiceProbe, WhatTheLoopDropsBeforeTheServiceAreCountersOfTheirOwn) {
  RoomMetrics metrics;
  metrics.UnreadableDropped(250);
  // This call adds its argument, so 250 and 6 make 256, while ServiceError and OversizeRefused add
  // one a call.
  metrics.UnreadableDropped(6);
  metrics.ServiceError();
  metrics.ServiceError();
  metrics.OversizeRefused();
  std::string text = RoomServiceProbe::MetricsText(metrics.Read(RoomMetrics::Clock::now()), std::nullopt);
  for (auto [family, count] : {std::pair{"sortsmash_rooms_unreadable_datagrams_total", 256},
                               std::pair{"sortsmash_rooms_service_errors_total", 2},
                               std::pair{"sortsmash_rooms_oversize_messages_total", 1}}) {
    std::string name = family;
    EXPECT_NE(text.find("# TYPE " + name + " counter\n"), std::string::npos) << name;
    // The newlines on both sides tie the match to one whole line, so a longer name or a longer
    // number cannot pass for it.
    EXPECT_NE(text.find("\n" + name + " " + std::to_string(count) + "\n"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace rooms

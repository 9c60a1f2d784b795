// The room server over real loopback sockets: what ENet alone would get wrong (oversize packets,
// unreadable datagrams) and rooms served by several loop threads.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "server/rooms/room_server.h"
#include "server/rooms/room_service_probe.h"
#include "tests/server/rooms/raw_room_client.h"

namespace rooms {
namespace {

class RoomServerTest : public ::testing::Test {
 protected:
  void StartServer(int threads, int maxPeersPerHost = RoomServerOptions{}.maxPeersPerHost) {
    RoomServerOptions o;
    o.maxPeersPerHost = maxPeersPerHost;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.threads = threads;
    o.roomBalanceSlack = 0;  // every room to the emptier thread, so that moves happen
    o.pollTimeoutMs = 1;
    o.service.allowUnticketed = true;
    o.service.log = [this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    };
    server_ = std::make_unique<RoomServer>(o);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }
  void TearDown() override {
    if (server_) server_->Stop();
  }

  std::unique_ptr<RoomServer> server_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(RoomServerTest, ANewcomerBeyondThePeerLimitIsToldTheServerIsFull) {
  StartServer(1, 2);
  RawRoomClient first, third;
  auto second = std::make_unique<RawRoomClient>();
  ASSERT_TRUE(first.Join(server_->port(), "First"));
  ASSERT_TRUE(second->Join(server_->port(), "Second"));
  // The third is answered through the spare slot, at once, rather than left to time out.
  third.Connect(server_->port());
  ASSERT_TRUE(third.WaitUntil([&] { return third.disconnected; }));
  EXPECT_EQ(third.disconnectData, uint32_t(DisconnectReason::ServerFull));
  first.Pump(0);
  EXPECT_FALSE(first.disconnected);
  // Once one leaves (its goodbye may cross a newcomer's first try), a newcomer gets in again.
  second.reset();
  RawRoomClient fourth;
  bool joined = false;
  for (int attempt = 0; attempt < 20 && !joined; ++attempt) joined = fourth.Join(server_->port(), "Fourth");
  EXPECT_TRUE(joined);
}

TEST_F(RoomServerTest, APacketOverTheLimitIsRefusedAndItsSenderDisconnectedNotLeftToTimeOut) {
  StartServer(1);
  // Under ENet's own limit, over it, and over what ENet would ever gather.
  for (size_t bytes : {size_t(8300), size_t(9000), size_t(70000)}) {
    // A new client for each size, because the server ends the connection of the one before.
    RawRoomClient client;
    ASSERT_TRUE(client.Join(server_->port(), "Big")) << bytes;
    std::vector<uint8_t> big = Encode(RemoteCall{1, "Big", {}});
    // The front stays a genuine RemoteCall and the rest is zero padding. That is how the refusal
    // can still name the type of the request.
    big.resize(bytes, 0);
    client.SendBytes(big);
    client.Send(JoinLobby{});  // behind it on the channel; never answered
    ASSERT_TRUE(client.WaitUntil([&] { return client.disconnected; })) << bytes;
    EXPECT_EQ(client.disconnectData, uint32_t(DisconnectReason::MessageTooLarge)) << bytes;
    auto refused = client.All<Refused>();
    // The refusal has to arrive ahead of the disconnect, or the client would learn only the bare
    // reason code.
    ASSERT_EQ(refused.size(), 1u) << bytes;
    EXPECT_EQ(refused[0].code, ErrorCode::MessageTooLarge);
    EXPECT_EQ(refused[0].request, MessageType::RemoteCall);
    EXPECT_FALSE(client.Has<LobbyJoined>());
  }
  EXPECT_EQ(server_->counters().oversizeMessages, 3u);  // each stopped at its first fragment
  std::string text = RoomServiceProbe::MetricsText(server_->metrics()->Read(RoomMetrics::Clock::now()), 0);
  EXPECT_NE(text.find("\nsortsmash_rooms_oversize_messages_total 3\n"), std::string::npos) << text;
}

TEST_F(RoomServerTest, ARoomKeepsDeliveringEveryCallUnderAFloodOfUnreadableDatagrams) {
  StartServer(1);
  RawRoomClient ann, bob;
  ASSERT_TRUE(ann.Join(server_->port(), "Ann"));
  ASSERT_TRUE(bob.Join(server_->port(), "Bob"));
  ann.Send(CreateRoom{"R", 5, true, true, "", {}});
  ASSERT_TRUE(ann.WaitUntil([&] { return ann.Has<JoinedRoom>(); }));
  bob.Send(JoinRoom{"R", ""});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<JoinedRoom>(); }));

  // Datagrams one ENet cannot read whole, at the rate one thread can send them.
  std::atomic<bool> stop{false};
  // Counts only the datagrams that sendto accepted; the main thread reads it to know when the
  // flood is under way.
  std::atomic<uint64_t> flooded{0};
  // Works on locals by reference, so it has to be joined before the test returns.
  std::thread flood([&] {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(server_->port());
    // Longer than 4096 bytes, the largest MTU that ENet works with, so one datagram does not fit
    // its receive buffer.
    std::vector<uint8_t> junk(4200, 0xAB);
    // The upper bound ends the flood even if stop is never set.
    for (uint64_t i = 0; i < 3000000 && !stop; ++i)
      if (sendto(fd, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) ++flooded;
    close(fd);
  });
  ASSERT_TRUE(ann.WaitUntil([&] { return flooded > 50000; }));  // the socket's queue is full of them

  // One call at a time, each seen by both before the next, while the flood goes on.
  constexpr int kCalls = 300;
  auto delivered = [](const RawRoomClient& c) { return c.All<RemoteCallEvent>().size(); };
  int sent = 0;
  for (; sent < kCalls; ++sent) {
    ann.Send(RemoteCall{1, "Tick", {int32_t(sent)}});
    // WaitUntil services only Ann's host, so Bob is pumped inside the condition, without waiting.
    // The counts are compared for equality, which would also expose a call delivered twice.
    bool both = ann.WaitUntil([&] {
      bob.Pump(0);
      return delivered(ann) == size_t(sent + 1) && delivered(bob) == size_t(sent + 1);
    });
    // Leaves the loop instead of failing here, so that the flood thread is still stopped and
    // joined below.
    if (!both) break;
  }
  stop = true;
  flood.join();
  EXPECT_EQ(sent, kCalls) << "ann got " << delivered(ann) << ", bob " << delivered(bob);
  auto calls = bob.All<RemoteCallEvent>();
  // The argument is the number of the call, so this checks the order as well as the count.
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(std::get<int32_t>(calls[i].args.at(0)), int32_t(i));
  EXPECT_TRUE(ann.connected);
  EXPECT_TRUE(bob.connected);
  RoomServerCounters counters = server_->counters();
  // The sum is checked because an unreadable datagram may show up under either figure.
  EXPECT_GT(counters.unreadableDatagrams + counters.serviceErrors, 0u);
  // The loop counts into the metrics that /metrics shows (the flood may still be arriving).
  RoomMetrics::Snapshot m = server_->metrics()->Read(RoomMetrics::Clock::now());
  // Not equality: the metrics are read after the counters, and late datagrams may have been
  // counted in between.
  EXPECT_GE(m.unreadableDatagrams, counters.unreadableDatagrams);
  EXPECT_GE(m.serviceErrors, counters.serviceErrors);
  std::string text = RoomServiceProbe::MetricsText(m, 0);
  // The text is made from the same snapshot m, so here the number has to match exactly.
  EXPECT_NE(text.find("\nsortsmash_rooms_unreadable_datagrams_total " +
                      std::to_string(m.unreadableDatagrams) + "\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nsortsmash_rooms_service_errors_total " + std::to_string(m.serviceErrors) + "\n"),
            std::string::npos);
  std::printf("flooded with %llu datagrams: %llu dropped unread, %llu service errors\n",
              static_cast<unsigned long long>(flooded.load()),
              static_cast<unsigned long long>(counters.unreadableDatagrams),
              static_cast<unsigned long long>(counters.serviceErrors));
}

TEST_F(RoomServerTest, TwoRoomsPlayOnAndANewcomerGetsInUnderAGarbageFloodFromThreeSenders) {
  StartServer(1);
  RawRoomClient ann, bob, cat, dan, eve;
  RawRoomClient* players[] = {&ann, &bob, &cat, &dan};
  const char* names[] = {"Ann", "Bob", "Cat", "Dan"};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(players[i]->Join(server_->port(), names[i]));
  ann.Send(CreateRoom{"Red", 5, true, true, "", {}});
  cat.Send(CreateRoom{"Blue", 5, true, true, "", {}});
  ASSERT_TRUE(ann.WaitUntil([&] { return ann.Has<JoinedRoom>(); }));
  ASSERT_TRUE(cat.WaitUntil([&] { return cat.Has<JoinedRoom>(); }));
  bob.Send(JoinRoom{"Red", ""});
  dan.Send(JoinRoom{"Blue", ""});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<JoinedRoom>(); }));
  ASSERT_TRUE(dan.WaitUntil([&] { return dan.Has<JoinedRoom>(); }));
  auto pumpAll = [&] {
    for (RawRoomClient* p : players) p->Pump(0);
    eve.Pump(0);
  };

  // Three senders, each as fast as it can: 64 bytes of noise a datagram, batched.
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> flooded{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < 3; ++s)
    senders.emplace_back([&, s] {
      int fd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(server_->port());
      constexpr size_t kBatch = 64;
      std::vector<std::array<uint8_t, 64>> junk(kBatch);
      uint32_t noise = 2654435761u * uint32_t(s + 1);
      for (auto& d : junk)
        for (uint8_t& b : d) b = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
      std::vector<iovec> iov(kBatch);
      std::vector<mmsghdr> msgs(kBatch);
      for (size_t i = 0; i < kBatch; ++i) {
        iov[i] = {junk[i].data(), junk[i].size()};
        msgs[i].msg_hdr.msg_name = &to;
        msgs[i].msg_hdr.msg_namelen = sizeof to;
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
      }
      while (!stop) {
        int sent = sendmmsg(fd, msgs.data(), kBatch, 0);
        if (sent > 0) flooded += uint64_t(sent);
      }
      close(fd);
    });
  // The flood is under way before the rooms play on (the noise names random peer slots).
  ASSERT_TRUE(ann.WaitUntil([&] {
    pumpAll();
    return flooded > 100000;
  }));

  // Each room's master sends a call at a time; every player of the room sees each one, in order,
  // before the next goes. Half-way, a newcomer joins the first room and sees the rest. The rooms
  // play on until the senders have sent a few million datagrams (seconds on any machine).
  constexpr int kCalls = 200;
  constexpr uint64_t kFloodDatagrams = 3000000;
  auto calls = [](const RawRoomClient& c) { return c.All<RemoteCallEvent>().size(); };
  bool eveIn = false, everyCopy = true;
  auto nextCall = std::chrono::steady_clock::now();
  int sent = 0;
  for (; sent < kCalls || flooded < kFloodDatagrams; ++sent) {
    if (sent == kCalls / 2) {
      ASSERT_TRUE(eve.Connect(server_->port()));
      eve.Send(Hello{"v1", 0, "Eve"});
      ASSERT_TRUE(eve.WaitUntil([&] {
        pumpAll();
        return eve.Has<Welcome>();
      }));
      eve.Send(JoinRoom{"Red", ""});
      eveIn = eve.WaitUntil([&] {
        pumpAll();
        return eve.Has<JoinedRoom>();
      });
      ASSERT_TRUE(eveIn);
    }
    // Within the server's message rate of a client, as a game's master is by far.
    auto due = nextCall;
    ASSERT_TRUE(ann.WaitUntil([&] {
      pumpAll();
      return std::chrono::steady_clock::now() >= due;
    }));
    nextCall = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
    ann.Send(RemoteCall{1, "Tick", {int32_t(sent)}});
    cat.Send(RemoteCall{1, "Tock", {int32_t(sent)}});
    size_t want = size_t(sent + 1), eveWant = eveIn ? size_t(sent + 1 - kCalls / 2) : 0;
    bool all = ann.WaitUntil([&] {
      pumpAll();
      return calls(ann) == want && calls(bob) == want && calls(cat) == want && calls(dan) == want &&
             calls(eve) == eveWant;
    });
    if (!all) {
      everyCopy = false;
      break;
    }
  }
  uint64_t floodedDuringPlay = flooded.load();
  RoomServerCounters counters = server_->counters();
  RoomMetrics::Snapshot m = server_->metrics()->Read(RoomMetrics::Clock::now());
  stop = true;
  for (auto& t : senders) t.join();

  EXPECT_TRUE(everyCopy) << "call " << sent << ": ann " << calls(ann) << ", bob " << calls(bob) << ", cat "
                         << calls(cat) << ", dan " << calls(dan) << ", eve " << calls(eve);
  EXPECT_GE(sent, kCalls) << "ann " << calls(ann) << ", bob " << calls(bob) << ", cat " << calls(cat)
                          << ", dan " << calls(dan) << ", eve " << calls(eve);
  for (RawRoomClient* p : {&ann, &bob, &cat, &dan, &eve}) {
    EXPECT_TRUE(p->connected);
    auto got = p->All<RemoteCallEvent>();
    int32_t first = p == &eve ? kCalls / 2 : 0;
    EXPECT_EQ(got.size(), size_t(sent - first));
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(std::get<int32_t>(got[i].args.at(0)), first + int32_t(i));
  }
  EXPECT_TRUE(eveIn);
  // The strays were counted as the loop dropped them, and /metrics shows both kinds.
  EXPECT_GT(counters.unknownSenderDatagrams, 0u);
  EXPECT_GT(counters.misbehavingSenderDatagrams, 0u);
  std::string text = RoomServiceProbe::MetricsText(m, 0);
  EXPECT_NE(text.find("\nsortsmash_rooms_stray_datagrams_total{sender=\"unknown\"} " +
                      std::to_string(m.unknownSenderDatagrams) + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nsortsmash_rooms_stray_datagrams_total{sender=\"misbehaving\"} " +
                      std::to_string(m.misbehavingSenderDatagrams) + "\n"),
            std::string::npos);
  std::printf(
      "%d calls a room under a flood of %llu datagrams: %llu unknown and %llu misbehaving dropped, "
      "%llu lost in the kernel\n",
      sent, static_cast<unsigned long long>(floodedDuringPlay),
      static_cast<unsigned long long>(counters.unknownSenderDatagrams),
      static_cast<unsigned long long>(counters.misbehavingSenderDatagrams),
      static_cast<unsigned long long>(counters.socketDrops));
}

TEST_F(RoomServerTest, RoomsOfSeveralLoopThreadsMeetInOneLobbyAndClientsMoveToTheirRoom) {
  StartServer(2);
  ASSERT_EQ(server_->threadCount(), 2);
  ASSERT_EQ(server_->ports().size(), 2u);
  uint16_t entry = server_->ports()[0];
  RawRoomClient ann, bob, cat;
  ASSERT_TRUE(ann.Join(entry, "Ann"));
  ann.Send(CreateRoom{"First", 5, true, true, "", {}});  // both shards empty: served here
  ASSERT_TRUE(ann.WaitUntil([&] { return ann.Has<JoinedRoom>(); }));

  ASSERT_TRUE(bob.Join(entry, "Bob"));
  // With a slack of 0 the balance decides: the first thread has one room and the second none, so
  // Bob is sent to the second.
  bob.Send(CreateRoom{"Second", 5, true, true, "", {}});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<RoomServedElsewhere>(); }));
  RoomServedElsewhere where = bob.All<RoomServedElsewhere>().at(0);
  EXPECT_EQ(where.port, server_->ports()[1]);
  // An empty host comes with a port of the same server, so Bob joins at the same address.
  EXPECT_EQ(where.host, "");
  // Join drops the old connection and makes a new one, but the inbox keeps its messages. The
  // request must then be repeated, because being sent elsewhere creates nothing.
  ASSERT_TRUE(bob.Join(where.port, "Bob"));
  bob.Send(CreateRoom{"Second", 5, true, true, "", {}});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<JoinedRoom>(); }));
  EXPECT_TRUE(bob.All<JoinedRoom>().at(0).created);

  ASSERT_TRUE(cat.Join(entry, "Cat"));
  cat.Send(JoinLobby{});
  ASSERT_TRUE(cat.WaitUntil([&] { return cat.Has<RoomList>(); }));
  auto listing = cat.All<RoomList>().at(0);
  // Cat is connected to the first thread only, yet the list holds the rooms of both.
  ASSERT_EQ(listing.rooms.size(), 2u);
  EXPECT_FALSE(listing.more);

  cat.Send(JoinRoom{"Second", ""});
  ASSERT_TRUE(cat.WaitUntil([&] { return cat.Has<RoomServedElsewhere>(); }));
  ASSERT_TRUE(cat.Join(server_->ports()[1], "Cat"));
  cat.Send(JoinRoom{"Second", ""});
  ASSERT_TRUE(cat.WaitUntil([&] { return cat.Has<JoinedRoom>(); }));
  cat.Send(RemoteCall{1, "Hi", {}});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<RemoteCallEvent>(); }));
  // Bob created the room and Cat is the second player in it, so her actor number is 2.
  EXPECT_EQ(bob.All<RemoteCallEvent>().at(0).sender, 2);

  // Ann, in the first shard's room, is not in any lobby; a new lobby member there hears the
  // second shard's change when that shard's room empties.
  RawRoomClient dan;
  ASSERT_TRUE(dan.Join(entry, "Dan"));
  dan.Send(JoinLobby{});
  ASSERT_TRUE(dan.WaitUntil([&] { return dan.Has<RoomList>(); }));
  bob.Send(LeaveRoom{});
  cat.Send(LeaveRoom{});
  // Looks through the lists received so far, because the removal comes in a later RoomList than
  // the one that greeted Dan. The room is gone only once both Bob and Cat have left.
  ASSERT_TRUE(dan.WaitUntil([&] {
    for (const RoomList& l : dan.All<RoomList>())
      for (const RoomInfo& r : l.rooms)
        if (r.name == "Second" && r.removed) return true;
    return false;
  }));
  // Ann, Bob, Cat and Dan. Bob and Cat changed ports, and their first sessions must not be counted
  // any more.
  EXPECT_EQ(server_->sessionCount(), 4u);
}

TEST_F(RoomServerTest, MetricsCountEveryLoopThreadAndADrainEndsEveryThreadsClients) {
  StartServer(2);
  // Running as soon as Start has returned, before a loop thread has had its first turn: the host's
  // start-up health check (and /healthz) must not read "not running" from a server that serves.
  RoomMetrics::Snapshot started = server_->metrics()->Read(RoomMetrics::Clock::now());
  EXPECT_EQ(started.loopsRunning, 2u);
  EXPECT_TRUE(RoomServiceProbe::Health(started, std::chrono::seconds(2)).healthy)
      << RoomServiceProbe::Health(started, std::chrono::seconds(2)).reason;
  RawRoomClient ann, bob;
  ASSERT_TRUE(ann.Join(server_->ports()[0], "Ann"));
  ann.Send(CreateRoom{"First", 5, true, true, "", {}});
  ASSERT_TRUE(ann.WaitUntil([&] { return ann.Has<JoinedRoom>(); }));
  ASSERT_TRUE(bob.Join(server_->ports()[1], "Bob"));
  bob.Send(CreateRoom{"Second", 5, true, true, "", {}});  // the emptier thread: served there
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<JoinedRoom>(); }));

  RoomMetrics::Snapshot running = server_->metrics()->Read(RoomMetrics::Clock::now());
  EXPECT_EQ(running.loopsRunning, 2u);
  EXPECT_EQ(running.rooms(), 2);
  EXPECT_EQ(running.playersInRooms(), 2);
  EXPECT_EQ(running.playersConnected, 2);

  server_->BeginDrain(std::chrono::milliseconds(5000));
  for (RawRoomClient* c : {&ann, &bob}) {
    ASSERT_TRUE(c->WaitUntil([&] { return c->disconnected; }));
    EXPECT_EQ(c->disconnectData, static_cast<uint32_t>(DisconnectReason::ShuttingDown));
  }
  server_->Stop();
  RoomMetrics::Snapshot stopped = server_->metrics()->Read(RoomMetrics::Clock::now());
  EXPECT_EQ(stopped.loopsRunning, 0u);
  EXPECT_TRUE(stopped.stopping);
  EXPECT_EQ(stopped.disconnects[size_t(DisconnectKind::Shutdown)], 2u);
  EXPECT_EQ(stopped.rooms(), 0);
}

}  // namespace
}  // namespace rooms

// One lobby across room-service processes through a real Redis: listing and joining a room of
// another process, one winner for a name, Redis going away mid-game, a killed process, and a
// draining one that sends new rooms to a process that stays.
#include <signal.h>

#include <filesystem>

#include "rooms_cluster_harness.h"
#include "server/redis/redis_connection.h"
#include "server/rooms/lobby_record.h"
#include "server/rooms/room_websocket.h"
#include "tests/server/rooms/websocket_room_client.h"

#ifndef SORTSMASH_SERVER_BINARY
#error "the cluster tests need the path of sortsmash-server"
#endif

namespace cluster_test {
namespace {

using platform::RoomOptions;

class RoomsCluster : public RoomsClusterFixture {
 protected:
  std::string LobbyLine() const {
    return "level=info event=lobby_directory detail=\"rooms: lobby shared through Redis at "
           "redis://127.0.0.1:" +
           std::to_string(redis_->port()) + "/0\"";
  }
  // Servers connect to Redis on their own thread; a test starts once n of them have.
  void WaitForLobbies(int n) {
    ASSERT_TRUE(Until([&] { return log_.Count(LobbyLine()) >= n; })) << "the servers did not reach Redis";
  }
  // Creates the room, retrying while the lobby is unavailable (Redis coming back); the final answer.
  std::string CreateOnceTheLobbyAnswers(Peer& p, const std::string& room, std::chrono::milliseconds within) {
    Deadline deadline = In(within);
    while (std::chrono::steady_clock::now() < deadline) {
      p.failedCode = 0;
      EXPECT_TRUE(p->CreateRoom(room, RoomOptions{.maxPlayers = 5}));
      EXPECT_TRUE(Until([&] { return p->InRoom() || p.failedCode != 0; }));
      if (p->InRoom()) return "created";
      if (p.failedCode != int(rooms::ErrorCode::LobbyUnavailable))
        return "refused:" + std::to_string(p.failedCode);
    }
    return "lobby never answered";
  }
};

TEST_F(RoomsCluster, ARoomOfOneProcessIsListedAndJoinableThroughAnother) {
  rooms::RoomServer& a = StartServer();
  rooms::RoomServer& b = StartServer();
  WaitForLobbies(2);
  Peer& watcher = Connect("Watcher", b.port());
  Peer& ann = Connect("Ann", a.port());
  auto createdAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(ann->CreateRoom("BakeBottle", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return watcher.Listed("BakeBottle") != nullptr; }));
  ASSERT_TRUE(Until([&] { return ann->InRoom(); })) << ann.failedMessage;
  RecordProperty("listed_elsewhere_us", std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                                           std::chrono::steady_clock::now() - createdAt)
                                                           .count()));
  EXPECT_EQ(*watcher.Listed("BakeBottle"), (rooms::RoomInfo{"BakeBottle", 1, 5, true, false, false}));
  Peer& late = Connect("Late", b.port());
  EXPECT_NE(late.Listed("BakeBottle"), nullptr) << "a lobby joined later lists it at once";

  // The join through B is sent on to A, where the room lives; the game only sees the join.
  Peer& bob = Connect("Bob", b.port());
  auto joinAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(bob->JoinRoom("BakeBottle"));
  ASSERT_TRUE(Until([&] { return bob->InRoom(); })) << bob.failedMessage;
  RecordProperty("redirected_join_us", std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                                          std::chrono::steady_clock::now() - joinAt)
                                                          .count()));
  EXPECT_EQ(bob->roomServer().port, a.port());
  EXPECT_FALSE(bob.Saw("disconnected"));
  ASSERT_EQ(bob->PlayerList().size(), 2u);
  EXPECT_EQ(bob->MasterClient()->name, "Ann");
  ASSERT_TRUE(
      Until([&] { return ann.Saw("entered:Bob") && watcher.Listed("BakeBottle")->playerCount == 2; }));
  ASSERT_TRUE(bob->SendRemoteCall(1, "MasterConnectedRpc", {}));
  ASSERT_TRUE(Until([&] { return !ann.calls.empty(); }));
  EXPECT_EQ(ann.calls[0].name, "MasterConnectedRpc");

  // The room's own server checks a password, whichever server the join came through.
  Peer& owner = Connect("Owner", a.port());
  ASSERT_TRUE(owner->CreateRoom("Locked", RoomOptions{.maxPlayers = 5, .password = "pw"}));
  ASSERT_TRUE(Until([&] { return owner->InRoom() && watcher.Listed("Locked"); }));
  EXPECT_TRUE(watcher.Listed("Locked")->hasPassword);
  Peer& wrong = Connect("Wrong", b.port());
  ASSERT_TRUE(wrong->JoinRoom("Locked", "nope"));
  ASSERT_TRUE(Until([&] { return wrong.failedCode != 0; }));
  EXPECT_EQ(wrong.failedCode, int(rooms::ErrorCode::WrongPassword));
  Peer& right = Connect("Right", b.port());
  ASSERT_TRUE(right->JoinRoom("Locked", "pw"));
  EXPECT_TRUE(Until([&] { return right->InRoom(); })) << right.failedMessage;

  // The last one out removes the room from every lobby.
  ASSERT_TRUE(bob->LeaveRoom());
  ASSERT_TRUE(ann->LeaveRoom());
  EXPECT_TRUE(Until([&] { return !watcher.Listed("BakeBottle") && !late.Listed("BakeBottle"); }));
}

TEST_F(RoomsCluster, AProcessOfSeveralThreadsSharesTheLobbyAndEachRoomIsJoinedOnItsThread) {
  rooms::RoomServer& a = StartServer(10000, 2);
  rooms::RoomServer& b = StartServer();
  WaitForLobbies(3);  // a connection to Redis per loop thread
  ASSERT_EQ(a.ports().size(), 2u);
  Peer& watcher = Connect("Watcher", b.port());
  Peer& ann = Connect("Ann", a.ports()[0]);
  ASSERT_TRUE(ann->CreateRoom("First", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return ann->InRoom(); })) << ann.failedMessage;
  // The second room goes to A's other thread: the creator moves there and seals its password anew.
  Peer& cat = Connect("Cat", a.ports()[0]);
  ASSERT_TRUE(cat->CreateRoom("Second", RoomOptions{.maxPlayers = 5, .password = "pw"}));
  ASSERT_TRUE(Until([&] { return cat->InRoom(); })) << cat.failedMessage;
  EXPECT_EQ(cat->roomServer().port, a.ports()[1]);
  ASSERT_TRUE(Until([&] { return watcher.Listed("First") && watcher.Listed("Second"); }));
  EXPECT_TRUE(watcher.Listed("Second")->hasPassword);
  // A's lobby lists each of its own rooms once, not again as another server's.
  Peer& local = Connect("Local", a.ports()[0]);
  ASSERT_TRUE(Until([&] { return local.Listed("First") && local.Listed("Second"); }));
  EXPECT_EQ(local->RoomList().size(), 2u);

  // Through B, the join is sent on to the thread that serves the room, and the password holds.
  Peer& dan = Connect("Dan", b.port());
  ASSERT_TRUE(dan->JoinRoom("Second", "pw"));
  ASSERT_TRUE(Until([&] { return dan->InRoom(); })) << dan.failedMessage;
  EXPECT_EQ(dan->roomServer().port, a.ports()[1]);
  ASSERT_TRUE(Until([&] { return cat.Saw("entered:Dan"); }));
  // Two processes, three threads: the name is still the cluster's one.
  Peer& eve = Connect("Eve", b.port());
  ASSERT_TRUE(eve->CreateRoom("Second", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return eve.failedCode != 0; }));
  EXPECT_EQ(eve.failedCode, int(rooms::ErrorCode::RoomExists));
}

// ENet takes at most 4,095 peers on a host: the players sent on from another process must not all
// be sent to one host of the room's thread.
TEST_F(RoomsCluster, PlayersSentOnFromAnotherProcessSpreadOverEveryHostOfTheRoomsThread) {
  rooms::RoomServer& a = StartServer(10000, 2, 4);  // thread 0 on ports 0 and 2, thread 1 on 1 and 3
  rooms::RoomServer& b = StartServer();
  WaitForLobbies(3);
  ASSERT_EQ(a.ports().size(), 4u);
  const std::vector<std::string> names = {"Can", "Jar", "Box", "Tin"};
  for (const std::string& name : names) {  // the rooms alternate between A's threads
    Peer& creator = Connect("Make" + name, a.port());
    ASSERT_TRUE(creator->CreateRoom(name, RoomOptions{.maxPlayers = 5}));
    ASSERT_TRUE(Until([&] { return creator->InRoom(); })) << creator.failedMessage;
  }
  std::set<uint16_t> landedOn;
  for (const std::string& name : names) {
    Peer& joiner = Connect("Join" + name, b.port());
    ASSERT_TRUE(Until([&] { return joiner.Listed(name) != nullptr; }));
    ASSERT_TRUE(joiner->JoinRoom(name));
    ASSERT_TRUE(Until([&] { return joiner->InRoom(); })) << name << ": " << joiner.failedMessage;
    ASSERT_EQ(joiner->PlayerList().size(), 2u) << name;
    landedOn.insert(joiner->roomServer().port);
  }
  EXPECT_EQ(landedOn, std::set<uint16_t>(a.ports().begin(), a.ports().end()));
  // Every port is A's own: each lobby of A lists each room once, not again as another server's.
  for (uint16_t port : a.ports()) {
    Peer& local = Connect("Local" + std::to_string(port), port);
    ASSERT_TRUE(Until([&] { return local.listed.size() == names.size(); })) << port;
    EXPECT_EQ(local->RoomList().size(), names.size()) << port;
  }
}

// A host without a free peer slot is passed over when a room is created.
TEST_F(RoomsCluster, ARoomIsNotListedWithAHostThatIsFull) {
  rooms::RoomServer& a = StartServer(10000, 1, 2, 1);  // one peer a host
  rooms::RoomServer& b = StartServer();
  WaitForLobbies(2);
  Peer& ann = Connect("Ann", a.ports()[0]);  // the first host is full now
  ASSERT_TRUE(ann->CreateRoom("Crate", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return ann->InRoom(); })) << ann.failedMessage;
  Peer& bob = Connect("Bob", b.port());
  ASSERT_TRUE(Until([&] { return bob.Listed("Crate") != nullptr; }));
  ASSERT_TRUE(bob->JoinRoom("Crate"));
  ASSERT_TRUE(Until([&] { return bob->InRoom(); })) << bob.failedMessage;
  EXPECT_EQ(bob->roomServer().port, a.ports()[1]);
  ASSERT_TRUE(Until([&] { return ann.Saw("entered:Bob"); }));
}

TEST_F(RoomsCluster, AJoinSentToAServerThatDoesNotAnswerEndsAsARefusedJoin) {
  rooms::RoomServer& b = StartServer();
  WaitForLobbies(1);
  Peer& watcher = Connect("Watcher", b.port());
  // A room whose server is gone before its entry expired: written straight into Redis.
  rooms::LobbyRecord ghost;
  ghost.serverId = "ghost";
  ghost.realm = {0, "v1"};
  ghost.room.info = {"Ghost", 1, 5, true, false, false};
  ghost.room.host = "127.0.0.1";
  ghost.room.port = uint16_t(FreePort(true));
  std::string key = rooms::LobbyKey(ghost.realm, "Ghost");
  std::string value = rooms::EncodeLobbyValue(ghost);
  std::string error;
  auto url = server::ParseRedisUrl(redis_->url(), error);
  auto redis = server::RedisConnection::Connect(*url, 1000, error);
  ASSERT_TRUE(redis) << error;
  ASSERT_TRUE(redis->Command({"SET", key, value, "PX", "10000"}));
  ASSERT_TRUE(
      redis->Command({"PUBLISH", std::string(rooms::kLobbyChannel), rooms::LobbyPutMessage(key, value)}));
  ASSERT_TRUE(Until([&] { return watcher.Listed("Ghost") != nullptr; }));

  Peer& bob = Connect("Bob", b.port(), 300);
  ASSERT_TRUE(bob->JoinRoom("Ghost"));
  ASSERT_TRUE(Until([&] { return bob.failedCode != 0; }));
  EXPECT_EQ(bob.failedMessage, "The server of this room cannot be reached.");
  EXPECT_TRUE(bob.Saw("disconnected"));
  EXPECT_FALSE(bob->InRoom());
}

TEST_F(RoomsCluster, TwoProcessesRacingForOneNameGiveOneWinner) {
  rooms::RoomServer& a = StartServer();
  rooms::RoomServer& b = StartServer();
  WaitForLobbies(2);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string name = "Race " + std::to_string(round);
    Peer& onA = Connect("A" + std::to_string(round), a.port());
    Peer& onB = Connect("B" + std::to_string(round), b.port());
    ASSERT_TRUE(onA->CreateRoom(name, RoomOptions{.maxPlayers = 5}));
    ASSERT_TRUE(onB->CreateRoom(name, RoomOptions{.maxPlayers = 5}));
    ASSERT_TRUE(
        Until([&] { return (onA->InRoom() || onA.failedCode) && (onB->InRoom() || onB.failedCode); }));
    EXPECT_NE(onA->InRoom(), onB->InRoom()) << "exactly one creation wins";
    Peer& loser = onA->InRoom() ? onB : onA;
    EXPECT_EQ(loser.failedCode, int(rooms::ErrorCode::RoomExists));
  }
}

TEST_F(RoomsCluster, WithoutRedisRoomsPlayOnCreationIsRefusedAndTheLobbyRecovers) {
  rooms::RoomServer& a = StartServer();
  rooms::RoomServer& b = StartServer();
  WaitForLobbies(2);
  Peer& ann = Connect("Ann", a.port());
  ASSERT_TRUE(ann->CreateRoom("MidGame", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return ann->InRoom(); }));
  Peer& bob = Connect("Bob", b.port());
  ASSERT_TRUE(Until([&] { return bob.Listed("MidGame") != nullptr; }));
  ASSERT_TRUE(bob->JoinRoom("MidGame"));
  ASSERT_TRUE(Until([&] { return bob->InRoom(); }));

  redis_->Kill();
  Peer& carol = Connect("Carol", b.port());
  ASSERT_TRUE(carol->CreateRoom("WhileDown", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return carol.failedCode != 0; }));
  EXPECT_EQ(carol.failedCode, int(rooms::ErrorCode::LobbyUnavailable));
  EXPECT_EQ(carol.failedMessage, rooms::ErrorMessage(rooms::ErrorCode::LobbyUnavailable));
  EXPECT_FALSE(carol->InRoom());
  // The game goes on between its players.
  ASSERT_TRUE(ann->SendRemoteCall(1, "UpdateTimerRPC", {rooms::Value(12.5f)}));
  ASSERT_TRUE(Until([&] { return !bob.calls.empty(); }));
  EXPECT_EQ(bob.calls.back().name, "UpdateTimerRPC");

  ASSERT_TRUE(redis_->Restart()) << "redis-server did not come back on its port";
  EXPECT_EQ(CreateOnceTheLobbyAnswers(carol, "AfterOutage", std::chrono::seconds(10)), "created");
  // Redis came back empty: the running room is written again and a server started now sees both.
  rooms::RoomServer& c = StartServer();
  Peer& dave = Connect("Dave", c.port());
  EXPECT_TRUE(Until([&] { return dave.Listed("MidGame") && dave.Listed("AfterOutage"); }));
  EXPECT_EQ(dave.Listed("MidGame")->playerCount, 2);
  Peer& erin = Connect("Erin", a.port());
  EXPECT_TRUE(Until([&] { return erin.Listed("AfterOutage") != nullptr; })) << "A lists B's new room";
}

TEST_F(RoomsCluster, AKilledProcessLeavesEveryLobbyWithinTheExpiry) {
  constexpr int kExpiryMs = 1000;
  std::string dir = MakeTempDir("sortsmash-killed");
  std::string error;
  auto killed = ChildProcess::Start(
      {{SORTSMASH_SERVER_BINARY, "--rooms-bind", "127.0.0.1", "--rooms-port", "0", "--http-host", "127.0.0.1",
        "--http-port", "0", "--db", dir + "/accounts.db", "--redis", redis_->url(), "--lobby-expiry-ms",
        std::to_string(kExpiryMs), "--rooms-allow-unticketed", "true"},
       false,
       SIGTERM},
      error);
  ASSERT_TRUE(killed) << error;
  auto serving = killed->WaitForLine("event=rooms_listening", In(kAnswerDeadline));
  ASSERT_TRUE(serving) << killed->Output();
  uint16_t killedPort = static_cast<uint16_t>(std::stoi(serving->substr(serving->find("ports=") + 6)));
  ASSERT_TRUE(killed->WaitForLine("rooms: lobby shared through Redis", In(kAnswerDeadline)))
      << killed->Output();

  rooms::RoomServer& b = StartServer(kExpiryMs);
  rooms::RoomServer& c = StartServer(kExpiryMs);
  WaitForLobbies(2);
  Peer& watcher = Connect("Watcher", b.port());
  // A room of a process that lives is refreshed and stays listed elsewhere past the expiry.
  Peer& keeper = Connect("Keeper", c.port());
  ASSERT_TRUE(keeper->CreateRoom("Lasting", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return watcher.Listed("Lasting") != nullptr; }));
  auto lastingListedAt = std::chrono::steady_clock::now();
  Peer& ann = Connect("Ann", killedPort);
  ASSERT_TRUE(ann->CreateRoom("Doomed", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return watcher.Listed("Doomed") != nullptr; }));

  killed->Signal(SIGKILL);
  ASSERT_TRUE(killed->WaitForExit(In(kAnswerDeadline)));
  auto killedAt = std::chrono::steady_clock::now();
  // Its last refresh was at most a third of the expiry ago; Redis notices the key within its hz.
  ASSERT_TRUE(Until([&] { return watcher.Listed("Doomed") == nullptr; },
                    std::chrono::milliseconds(kExpiryMs + 1500)));
  auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killedAt);
  RecordProperty("removed_after_ms", std::to_string(took.count()));
  EXPECT_LE(took.count(), kExpiryMs + 500) << "removed " << took.count() << " ms after the kill";
  auto pastExpiry = lastingListedAt + std::chrono::milliseconds(kExpiryMs + 500);
  Until([&] { return std::chrono::steady_clock::now() > pastExpiry; });
  EXPECT_NE(watcher.Listed("Lasting"), nullptr);
  EXPECT_FALSE(watcher.vanished.count("Lasting")) << "a live process's room left the lobby for a while";

  // The name is free again for the processes that remain.
  Peer& bea = Connect("Bea", b.port());
  ASSERT_TRUE(bea->CreateRoom("Doomed", RoomOptions{.maxPlayers = 5}));
  EXPECT_TRUE(Until([&] { return bea->InRoom(); })) << bea.failedMessage;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST_F(RoomsCluster, ADrainingProcessMakesNewRoomsOnOneThatStaysWhileItsGamePlaysOn) {
  std::string dir = MakeTempDir("sortsmash-draining");
  std::string error;
  // The server as a host runs it, on two threads: the other thread's record is this process's own.
  auto draining = ChildProcess::Start({{SORTSMASH_SERVER_BINARY,
                                        "--rooms-bind",
                                        "127.0.0.1",
                                        "--rooms-port",
                                        "0",
                                        "--threads",
                                        "2",
                                        "--http-host",
                                        "127.0.0.1",
                                        "--http-port",
                                        "0",
                                        "--admin-listen",
                                        "",
                                        "--db",
                                        dir + "/accounts.db",
                                        "--redis",
                                        redis_->url(),
                                        "--rooms-allow-unticketed",
                                        "true",
                                        "--drain-timeout-s",
                                        "60"},
                                       false,
                                       SIGKILL},
                                      error);
  ASSERT_TRUE(draining) << error;
  auto serving = draining->WaitForLine("event=rooms_listening", In(kAnswerDeadline));
  ASSERT_TRUE(serving) << draining->Output();
  uint16_t port = static_cast<uint16_t>(std::stoi(serving->substr(serving->find("ports=") + 6)));
  ASSERT_TRUE(draining->WaitForLine("rooms: lobby shared through Redis", In(kAnswerDeadline)))
      << draining->Output();
  rooms::RoomServer& stays = StartServer();
  WaitForLobbies(1);

  Peer& watcher = Connect("Watcher", stays.port());
  Peer& ann = Connect("Ann", port);
  ASSERT_TRUE(ann->CreateRoom("Leaving", RoomOptions{.maxPlayers = 5}));
  ASSERT_TRUE(Until([&] { return ann->InRoom() && watcher.Listed("Leaving"); })) << ann.failedMessage;
  Peer& bob = Connect("Bob", stays.port());
  ASSERT_TRUE(bob->JoinRoom("Leaving"));  // sent on to the room's process
  ASSERT_TRUE(Until([&] { return bob->InRoom(); })) << bob.failedMessage;
  Peer& idle = Connect("Idle", port);
  ASSERT_NE(idle.Listed("Leaving"), nullptr);
  // And a browser in its lobby, over WebSocket on the process's HTTP port.
  auto started = draining->WaitForLine("event=server_started", In(kAnswerDeadline));
  ASSERT_TRUE(started) << draining->Output();
  int httpPort = std::stoi(started->substr(started->find("http_port=") + 10));
  rooms::WebSocketRoomClient browser;
  ASSERT_TRUE(browser.Join(httpPort, "Browser")) << browser.error;
  browser.Send(rooms::JoinLobby{});
  ASSERT_TRUE(browser.WaitUntil([&] { return browser.Has<rooms::RoomList>(); }));
  std::vector<int> notices;
  ann->OnOperationRefused = [&](int code, const std::string&) { notices.push_back(code); };

  draining->Signal(SIGTERM);
  ASSERT_TRUE(draining->WaitForLine("event=rooms_draining", In(kAnswerDeadline))) << draining->Output();
  ASSERT_TRUE(Until([&] { return !notices.empty(); }));
  EXPECT_EQ(notices[0], int(rooms::ErrorCode::ServerGoingAway));
  // Its room leaves the other lobbies and its own; a player in its lobby stays connected.
  ASSERT_TRUE(Until([&] { return watcher.vanished.count("Leaving") && idle.vanished.count("Leaving"); }));

  // New rooms asked of it, by the lobby's player and by a newcomer, are made on the one that stays.
  Peer& newcomer = Connect("Newcomer", port);
  for (auto [p, room] : {std::pair<Peer*, std::string>{&idle, "AfterIdle"}, {&newcomer, "AfterNewcomer"}}) {
    ASSERT_TRUE((*p)->CreateRoom(room, RoomOptions{.maxPlayers = 5}));
    ASSERT_TRUE(Until([&] { return (*p)->InRoom() || p->failedCode != 0; }));
    EXPECT_TRUE((*p)->InRoom()) << p->failedMessage;
    EXPECT_EQ((*p)->roomServer().port, stays.port());
    EXPECT_TRUE(p->Saw("created"));
    EXPECT_FALSE(p->Saw("disconnected"));
    EXPECT_TRUE(Until([&] { return watcher.Listed(room) != nullptr; }));
  }
  EXPECT_NE(draining->Output().find("event=room_create_moved"), std::string::npos);
  // The browser is sent on too, by port (it reconnects through its page's address); a browser that
  // comes now is turned back.
  browser.Send(rooms::CreateRoom{"AfterBrowser", 5, true, true, "", {}});
  ASSERT_TRUE(browser.WaitUntil([&] { return browser.Has<rooms::RoomServedElsewhere>(); }));
  EXPECT_EQ(browser.All<rooms::RoomServedElsewhere>().at(0).port, stays.port());
  EXPECT_FALSE(browser.closed);
  rooms::WebSocketRoomClient late;
  ASSERT_TRUE(late.Connect(httpPort)) << late.error;
  ASSERT_TRUE(late.WaitClosed());
  EXPECT_EQ(late.closeCode, rooms::kCloseCodeBase + uint32_t(rooms::DisconnectReason::ShuttingDown));

  // The game on the draining process plays on to its end, then the process stops by itself.
  ASSERT_TRUE(bob->SendRemoteCall(1, "MasterConnectedRpc", {}));
  ASSERT_TRUE(Until([&] { return !ann.calls.empty(); }));
  EXPECT_FALSE(ann.Saw("disconnected"));
  ASSERT_TRUE(bob->LeaveRoom());
  ASSERT_TRUE(ann->LeaveRoom());
  // Its last players are sent away, as without a cluster.
  EXPECT_TRUE(Until([&] { return draining->WaitForExit(In(std::chrono::milliseconds(1))); }));
  EXPECT_TRUE(ann.Saw("disconnected"));
  EXPECT_NE(draining->Output().find("event=server_stopped"), std::string::npos) << draining->Output();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace cluster_test

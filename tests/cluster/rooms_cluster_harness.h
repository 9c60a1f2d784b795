// Room servers that share one Redis, and game clients (platform::RoomClient) that record their
// events. Waiting pumps every client until a condition holds or a real-time deadline passes; the
// servers answer from their own threads and Redis from its process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/core/log.h"
#include "platform/rooms/room_client.h"
#include "server/rooms/room_server.h"
#include "test_services.h"

namespace cluster_test {

constexpr auto kAnswerDeadline = std::chrono::seconds(10);  // only stops a broken test

struct Peer {
  std::unique_ptr<platform::RoomClient> client;
  std::vector<std::string> events;
  std::vector<platform::RemoteCallInfo> calls;
  bool connected = false;
  bool inLobby = false;
  int failedCode = 0;
  std::string failedMessage;
  std::set<std::string> listed;    // the lobby's room names after its last change
  std::set<std::string> vanished;  // rooms that were listed and then were not

  platform::RoomClient* operator->() { return client.get(); }
  bool Saw(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  const rooms::RoomInfo* Listed(const std::string& name) const {
    for (const auto& r : client->RoomList())
      if (r.name == name) return &r;
    return nullptr;
  }
};

class RoomsClusterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    redis_ = RedisServer::Start(why);
    if (!redis_) GTEST_SKIP() << why;
  }
  void TearDown() override {
    peers_.clear();
    servers_.clear();
    redis_.reset();
  }

  rooms::RoomServer& StartServer(int expiryMs = 10000, int threads = 1, int hosts = 1,
                                 int maxPeersPerHost = 4095) {
    rooms::RoomServerOptions o;
    o.threads = threads;
    o.hostCount = hosts;
    o.maxPeersPerHost = maxPeersPerHost;
    o.roomBalanceSlack = 0;  // with several threads, every new room to the emptiest
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.pollTimeoutMs = 1;
    o.peerTimeoutMs = 300;
    o.peerTimeoutMinimumMs = 100;
    o.pingIntervalMs = 50;
    o.service.maxPlayersPerRoom = 16;
    o.service.allowUnticketed = true;
    o.service.log = [](std::string_view line) { engine::Log::Warning(line); };
    o.lobby.redisUrl = redis_->url();
    o.lobby.expiryMs = expiryMs;
    auto server = std::make_unique<rooms::RoomServer>(o);
    std::string error;
    EXPECT_TRUE(server->Start(&error)) << error;
    servers_.push_back(std::move(server));
    return *servers_.back();
  }

  Peer& Connect(const std::string& name, uint16_t port, uint32_t connectTimeoutMs = 2000) {
    auto peer = std::make_unique<Peer>();
    platform::RoomClientSettings settings;
    settings.server = {"127.0.0.1", port};
    settings.pumpWithEngine = false;
    settings.timeouts.connectTimeoutMs = connectTimeoutMs;
    settings.timeouts.timeoutMs = 1000;
    settings.timeouts.timeoutMinimumMs = 300;
    settings.timeouts.pingIntervalMs = 100;
    peer->client = std::make_unique<platform::RoomClient>(settings);
    Peer& p = *peer;
    auto& c = *p.client;
    c.SetPlayerName(name);
    c.OnConnectedToMaster = [&p] {
      p.connected = true;
      p.events.push_back("master-server");
    };
    c.OnDisconnected = [&p](platform::DisconnectCause) {
      p.connected = false;
      p.events.push_back("disconnected");
    };
    c.OnJoinedLobby = [&p] {
      p.inLobby = true;
      p.events.push_back("lobby");
    };
    c.OnCreatedRoom = [&p] { p.events.push_back("created"); };
    c.OnJoinedRoom = [&p] { p.events.push_back("joined"); };
    c.OnLeftRoom = [&p] { p.events.push_back("left"); };
    auto refused = [&p](const char* what) {
      return [&p, what](int code, const std::string& message) {
        p.failedCode = code;
        p.failedMessage = message;
        p.events.push_back(std::string(what) + ":" + std::to_string(code));
      };
    };
    c.OnCreateRoomFailed = refused("create-failed");
    c.OnJoinRoomFailed = refused("join-failed");
    c.OnPlayerEnteredRoom = [&p](const platform::RoomPlayer& pl) {
      p.events.push_back("entered:" + pl.name);
    };
    c.OnRemoteCallReceived = [&p](const platform::RemoteCallInfo& call) { p.calls.push_back(call); };
    c.OnRoomListUpdate = [&p](const std::vector<rooms::RoomInfo>& rooms) {
      std::set<std::string> now;
      for (const auto& r : rooms) now.insert(r.name);
      for (const auto& name : p.listed)
        if (!now.count(name)) p.vanished.insert(name);
      p.listed = std::move(now);
    };
    peers_.push_back(std::move(peer));
    EXPECT_TRUE(p->ConnectUsingSettings("v1"));
    EXPECT_TRUE(Until([&] { return p.connected; })) << name << " did not connect";
    EXPECT_TRUE(p->JoinLobby());
    EXPECT_TRUE(Until([&] { return p.inLobby; })) << name << " did not reach the lobby";
    return p;
  }

  bool Until(const std::function<bool()>& done, std::chrono::milliseconds within = kAnswerDeadline) {
    Deadline deadline = In(within);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      for (auto& p : peers_) p->client->Service(1);  // waits on the socket, at most 1 ms each
    }
    return true;
  }

  engine::LogCapture log_;
  std::unique_ptr<RedisServer> redis_;
  std::vector<std::unique_ptr<rooms::RoomServer>> servers_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace cluster_test

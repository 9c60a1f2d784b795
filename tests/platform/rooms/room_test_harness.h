// A room server on a free loopback port inside the test, and clients that record their events.
// Waiting is done by running engine frames (the clients pump in step 6) up to a frame bound.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/rooms/network_view.h"
#include "platform/rooms/room_client.h"
#include "server/rooms/room_server.h"

namespace rooms_test {

// Loopback answers in well under a millisecond; this bound only stops a broken test.
constexpr int kMaxFrames = 4000000;

// MakePeer installs callbacks that write into these fields while engine frames run, so a test asks
// something of the client and then waits on the fields with Until. The callbacks hold a reference
// to the struct, so it must not move; RoomsFixture keeps each peer behind its own unique_ptr.
struct TestPeer {
  std::unique_ptr<platform::RoomClient> client;
  std::vector<std::string> events;
  std::vector<platform::RemoteCallInfo> calls;
  std::vector<std::vector<uint8_t>> received;  // raw bytes of every message
  std::vector<std::vector<uint8_t>> sent;      // and of every message it sent
  // Set by OnConnectedToMaster rather than OnConnected, and cleared on a disconnect. The callbacks
  // never clear inLobby, so it still reads true after the peer is gone.
  bool connected = false;
  bool inLobby = false;
  // Shared by refused creates, joins and other operations: the latest refusal overwrites the code
  // and message, while events keeps a line for each.
  int failedCode = 0;
  std::string failedMessage;
  platform::DisconnectCause failCause = platform::DisconnectCause::None;
  platform::DisconnectCause disconnectCause = platform::DisconnectCause::None;

  platform::RoomClient* operator->() { return client.get(); }
  // Matches the whole string anywhere in the history. The fixture never clears events, so
  // something recorded earlier in the test satisfies a later wait at once.
  bool Saw(const std::string& event) const {
    for (const auto& e : events)
      if (e == event) return true;
    return false;
  }
};

class RoomsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rooms::RoomServerOptions o;
    o.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port; MakePeer reads the chosen one from server_->port(),
    // so the server must have started before a peer is made.
    o.port = 0;
    o.pollTimeoutMs = 1;
    o.peerTimeoutMs = 300;  // a silent peer is gone within a third of a second
    o.peerTimeoutMinimumMs = 100;
    o.pingIntervalMs = 50;
    o.service.maxPlayersPerRoom = 16;
    o.service.allowUnticketed = true;
    o.service.log = [](std::string_view line) { engine::Log::Warning(line); };
    // Runs after the defaults above, so a derived fixture can override any of them, and before the
    // server is built from the options.
    if (configure_) configure_(o);
    server_ = std::make_unique<rooms::RoomServer>(o);
    std::string error;
    // A fatal failure here keeps the test body from running, but TearDown still runs; server_ is
    // already set by then, so its Stop call has an object to work on.
    ASSERT_TRUE(server_->Start(&error)) << error;
  }
  void TearDown() override {
    // The clients go before the server stops, so none is left to record a disconnect into its
    // peer. References returned by MakePeer end here.
    peers_.clear();
    server_->Stop();
  }

  TestPeer& MakePeer(const std::string& name, int region = 0) {
    auto peer = std::make_unique<TestPeer>();
    platform::RoomClientSettings settings;
    settings.server = {"127.0.0.1", server_->port()};
    settings.timeouts.connectTimeoutMs = 1000;
    // The same timeout, minimum and ping interval as the server's in SetUp. A ping every 50 ms
    // fits about six times into the 300 ms limit.
    settings.timeouts.timeoutMs = 300;
    settings.timeouts.timeoutMinimumMs = 100;
    settings.timeouts.pingIntervalMs = 50;
    peer->client = std::make_unique<platform::RoomClient>(settings);
    // Refers to the heap object, not to the local unique_ptr, so the callbacks and the returned
    // reference stay good after the pointer is moved into peers_.
    TestPeer& p = *peer;
    auto& c = *p.client;
    c.SetPreferredRegion(region);
    c.SetPlayerName(name);
    c.OnConnected = [&p] { p.events.push_back("connected"); };
    c.OnConnectedToMaster = [&p] {
      p.connected = true;
      p.events.push_back("master-server");
    };
    c.OnFailedToConnect = [&p](platform::DisconnectCause cause) {
      p.failCause = cause;
      p.events.push_back(std::string("failed:") + platform::DisconnectCauseName(cause));
    };
    c.OnDisconnected = [&p](platform::DisconnectCause cause) {
      p.connected = false;
      p.disconnectCause = cause;
      p.events.push_back(std::string("disconnected:") + platform::DisconnectCauseName(cause));
    };
    c.OnJoinedLobby = [&p] {
      p.inLobby = true;
      p.events.push_back("lobby");
    };
    c.OnCreatedRoom = [&p] { p.events.push_back("created"); };
    c.OnJoinedRoom = [&p] { p.events.push_back("joined"); };
    c.OnLeftRoom = [&p] { p.events.push_back("left"); };
    // Builds one handler per kind of refusal. The label is a string literal held by pointer, and
    // code 7 on a join would be recorded as "join-failed:7".
    auto refused = [&p](const char* what) {
      return [&p, what](int code, const std::string& message) {
        p.failedCode = code;
        p.failedMessage = message;
        p.events.push_back(std::string(what) + ":" + std::to_string(code));
      };
    };
    c.OnCreateRoomFailed = refused("create-failed");
    c.OnJoinRoomFailed = refused("join-failed");
    c.OnOperationRefused = refused("refused");
    c.OnPlayerEnteredRoom = [&p](const platform::RoomPlayer& pl) {
      p.events.push_back("entered:" + pl.name);
    };
    c.OnPlayerLeftRoom = [&p](const platform::RoomPlayer& pl) { p.events.push_back("gone:" + pl.name); };
    c.OnMasterClientSwitched = [&p](const platform::RoomPlayer& pl) {
      p.events.push_back("master:" + pl.name);
    };
    c.OnRoomPropertiesUpdate = [&p](const rooms::Properties&) { p.events.push_back("properties"); };
    c.OnRemoteCallReceived = [&p](const platform::RemoteCallInfo& call) { p.calls.push_back(call); };
    // A span does not own its bytes, so they are copied to be readable after the callback returns.
    c.OnMessageBytes = [&p](std::span<const uint8_t> b) { p.received.emplace_back(b.begin(), b.end()); };
    c.OnSendBytes = [&p](std::span<const uint8_t> b) { p.sent.emplace_back(b.begin(), b.end()); };
    peers_.push_back(std::move(peer));
    return p;
  }

  // Connected, in the lobby, with its name set.
  TestPeer& Online(const std::string& name, int region = 0, const std::string& version = "v1") {
    TestPeer& p = MakePeer(name, region);
    EXPECT_TRUE(p->ConnectUsingSettings(version));
    // The connect call only begins the work; the flag changes while Until runs frames. The checks
    // are EXPECT because a function that returns a value cannot use ASSERT, so a failed step is
    // recorded and the next one is still tried.
    EXPECT_TRUE(Until([&] { return p.connected; })) << name << " did not connect";
    EXPECT_TRUE(p->JoinLobby());
    EXPECT_TRUE(Until([&] { return p.inLobby; })) << name << " did not reach the lobby";
    return p;
  }

  TestPeer& InRoom(const std::string& name, const std::string& room, platform::RoomOptions options = {},
                   bool create = false, const std::string& password = "") {
    TestPeer& p = Online(name);
    // The options count only when creating and the password only when joining; the other one is
    // ignored.
    EXPECT_TRUE(create ? p->CreateRoom(room, options) : p->JoinRoom(room, password));
    EXPECT_TRUE(Until([&] { return p->InRoom(); })) << name << " did not enter " << room;
    return p;
  }

  bool Until(const std::function<bool()>& predicate, int maxFrames = kMaxFrames) {
    return engine_.RunUntil(predicate, maxFrames);
  }

  // Set before SetUp (in a fixture's constructor) to change the server's options.
  std::function<void(rooms::RoomServerOptions&)> configure_;
  // Members are destroyed in reverse order: peers, server, engine, then the log capture. Keep the
  // engine declared before the peers so that it outlives their clients.
  engine::LogCapture log_;
  engine::Engine engine_;
  std::unique_ptr<rooms::RoomServer> server_;
  std::vector<std::unique_ptr<TestPeer>> peers_;
};

// Each peer's copy of the game's one networked object, with the same network ID everywhere.
inline platform::NetworkView& AddSceneView(TestPeer& peer, int viewId) {
  // All peers share one engine in this process, so several objects carry the same viewId. Each
  // view is registered with its own peer's client, which is what tells them apart.
  engine::GameObject& object = engine::GameObject::Create("Network " + peer->playerName());
  auto& view = object.AddComponent<platform::NetworkView>();
  view.viewID = viewId;
  peer->RegisterView(view);
  return view;
}

}  // namespace rooms_test

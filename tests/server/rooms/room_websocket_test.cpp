// The room service over WebSocket on a real HTTP port, beside ENet on a real UDP port: browser and
// ENet players in one room, and the same limits, strikes and going-away reasons on both.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "protocol/sealed_password.h"
#include "server/http/http_server.h"
#include "server/log/server_log.h"
#include "server/rooms/room_server.h"
#include "server/rooms/room_websocket.h"
#include "tests/server/rooms/raw_room_client.h"
#include "tests/server/rooms/websocket_room_client.h"

namespace rooms {
namespace {

// Runs a room server and an HTTP server in one process on loopback and drives them with real
// WebSocket and ENet clients. Each test calls Start first, then its clients send messages and read
// their own sockets until an expected message or a close arrives. The tests read two things: the
// messages a client has decoded, and the close code, which is kCloseCodeBase plus the numeric
// DisconnectReason. That sum is how the reason an ENet peer would get is compared on the WebSocket
// side.
uint16_t CloseCodeOf(DisconnectReason reason) {
  return static_cast<uint16_t>(kCloseCodeBase + static_cast<uint32_t>(reason));
}

class RoomWebSocketTest : public ::testing::Test {
 protected:
  // Called by each test rather than from SetUp, because the number of loop threads differs between
  // tests. The room server must be running before the HTTP server is built, as the WebSocket
  // endpoint is made from it.
  void Start(int threads = 1) {
    server::SetLogQuiet(true);
    RoomServerOptions o;
    o.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so tests must ask the servers for the real one
    // after they start.
    o.port = 0;
    o.threads = threads;
    o.roomBalanceSlack = 0;  // every room to the emptier thread, so that moves happen
    o.pollTimeoutMs = 1;
    o.service.allowUnticketed = true;  // the tickets' own tests are the room service's
    rooms_ = std::make_unique<RoomServer>(o);
    std::string error;
    ASSERT_TRUE(rooms_->Start(&error)) << error;
    // The process ID in the name keeps test processes that run at the same time out of each
    // other's account database.
    dir_ = std::filesystem::temp_directory_path() / ("sortsmash-ws-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    server::HttpServerOptions h;
    h.host = "127.0.0.1";
    h.port = 0;
    h.dbPath = (dir_ / "accounts.db").string();
    h.hashParams = server::HashParams::ForTestsOnly();
    h.hashThreads = 1;
    h.httpThreads = 2;
    h.websocket = std::make_shared<RoomWebSocketEndpoint>(*rooms_);
    http_ = std::make_unique<server::HttpServer>(h);
    base::Status s = http_->Start();
    ASSERT_TRUE(s.ok()) << s.message;
  }
  // Takes things down in the reverse of Start: the HTTP server with its endpoint first, then the
  // rooms that endpoint was made from, and the directory last, once nothing has the database open.
  // The check on rooms_ covers a test that ended before creating it.
  void TearDown() override {
    http_.reset();
    if (rooms_) rooms_->Stop();
    std::filesystem::remove_all(dir_);
  }
  int httpPort() const { return http_->port(); }

  // Declared before http_ because members are destroyed in reverse order, so the HTTP server goes
  // before the rooms here too.
  std::unique_ptr<RoomServer> rooms_;
  std::unique_ptr<server::HttpServer> http_;
  std::filesystem::path dir_;
};

TEST_F(RoomWebSocketTest, ABrowserAndAnEnetPlayerShareTheLobbyARoomItsPasswordAndItsCalls) {
  Start();
  WebSocketRoomClient ann;
  ASSERT_TRUE(ann.Join(httpPort(), "Ann")) << ann.error;
  Welcome welcome = ann.All<Welcome>().at(0);
  // A password is sealed with the key and challenge from the sender's own Welcome, so Ann's sealed
  // text cannot be reused by Bob, who seals the same word with his.
  ann.Send(CreateRoom{"Mixed",
                      5,
                      true,
                      true,
                      *SealPassword("sesame", welcome.roomKey, welcome.challenge),
                      {{"owner", "Ann"}}});
  ASSERT_TRUE(ann.WaitUntil([&] { return ann.Has<JoinedRoom>(); }));
  EXPECT_TRUE(ann.All<JoinedRoom>().at(0).created);

  RawRoomClient bob;
  ASSERT_TRUE(bob.Join(rooms_->port(), "Bob"));
  bob.Send(JoinLobby{});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<RoomList>(); }));
  ASSERT_EQ(bob.All<RoomList>().at(0).rooms.size(), 1u);
  EXPECT_EQ(bob.All<RoomList>().at(0).rooms[0].name, "Mixed");

  Welcome bobsWelcome = bob.All<Welcome>().at(0);
  bob.Send(JoinRoom{"Mixed", *SealPassword("wrong", bobsWelcome.roomKey, bobsWelcome.challenge)});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<Refused>(); }));
  // The wrong password cost Bob only a refusal: the same connection, with the same key and
  // challenge, may try again.
  bob.Send(JoinRoom{"Mixed", *SealPassword("sesame", bobsWelcome.roomKey, bobsWelcome.challenge)});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<JoinedRoom>(); }));
  EXPECT_EQ(bob.All<JoinedRoom>().at(0).players.size(), 2u);
  ASSERT_TRUE(ann.WaitUntil([&] { return ann.Has<PlayerJoined>(); }));

  ann.Send(RemoteCall{1, "SpawnPropRPC", {int32_t(7)}});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<RemoteCallEvent>(); }));
  EXPECT_EQ(bob.All<RemoteCallEvent>().at(0).name, "SpawnPropRPC");
  bob.Send(RemoteCall{1, "ThrowRPC", {}});
  // Looks the call up by name, since Ann's inbox also receives the calls she sent herself. It
  // scans afresh each time WaitUntil asks, and is empty until Bob's call has come.
  auto bobsCall = [&]() -> std::optional<RemoteCallEvent> {
    for (const RemoteCallEvent& e : ann.All<RemoteCallEvent>())
      if (e.name == "ThrowRPC") return e;
    return std::nullopt;
  };
  ASSERT_TRUE(ann.WaitUntil([&] { return bobsCall().has_value(); }));
  EXPECT_EQ(bobsCall()->sender, bob.All<JoinedRoom>().at(0).actor);

  // The browser's master leaves: the ENet player takes over.
  ann.Close();
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<MasterChanged>(); }));
  EXPECT_EQ(bob.All<MasterChanged>().at(0).actor, bob.All<JoinedRoom>().at(0).actor);
}

TEST_F(RoomWebSocketTest, AClientThatBreaksTheRulesIsRefusedAndClosedWithTheEnetReason) {
  Start();
  struct Case {
    const char* what;
    std::function<void(WebSocketRoomClient&)> misbehave;
    DisconnectReason reason;
    ErrorCode refusal;  // None: no refusal comes first
  };
  // A valid call padded with zeros to 9,000 bytes: over the 8,192 a client may send, yet small
  // enough to be read whole, so the service can still answer with a refusal.
  std::vector<uint8_t> big = Encode(RemoteCall{1, "Big", {}});
  big.resize(9000, 0);
  std::vector<uint8_t> huge(70000, 0);
  std::vector<Case> cases = {
      {"a message over 8,192 bytes", [&](WebSocketRoomClient& c) { c.SendBytes(big); },
       DisconnectReason::MessageTooLarge, ErrorCode::MessageTooLarge},
      {"bytes that do not decode, again and again",
       [](WebSocketRoomClient& c) {
         // Strikes add up to a disconnect on the fifth, so six frames are one more than needed.
         for (int i = 0; i < 6; ++i) c.SendBytes({kProtocolVersion, 0xEE, 1, 2, 3});
       },
       DisconnectReason::Misbehaving, ErrorCode::None},
      {"text frames, which carry no message",
       [](WebSocketRoomClient& c) {
         // The bytes are a valid JoinLobby and only the frame type is wrong. Were text accepted,
         // LobbyJoined would arrive and the check below would fail.
         for (int i = 0; i < 6; ++i) c.SendBytes(Encode(JoinLobby{}), false);
       },
       DisconnectReason::Misbehaving, ErrorCode::None},
  };
  for (const Case& c : cases) {
    WebSocketRoomClient client;
    ASSERT_TRUE(client.Join(httpPort(), "Rude")) << c.what;
    c.misbehave(client);
    client.Send(JoinLobby{});  // behind it; never answered
    ASSERT_TRUE(client.WaitClosed()) << c.what;
    EXPECT_EQ(client.closeCode, CloseCodeOf(c.reason)) << c.what;
    EXPECT_FALSE(client.Has<LobbyJoined>()) << c.what;
    // WaitClosed has already read everything sent before the close, so a refusal must be in the
    // inbox by now.
    if (c.refusal != ErrorCode::None) {
      ASSERT_TRUE(client.Has<Refused>()) << c.what;
      EXPECT_EQ(client.All<Refused>().at(0).code, c.refusal) << c.what;
    }
  }
  // Past what is read at all, the read itself breaks: closed at once, no refusal.
  WebSocketRoomClient flood;
  ASSERT_TRUE(flood.Join(httpPort(), "Flood"));
  flood.SendBytes(huge);
  EXPECT_TRUE(flood.WaitClosed());
  // This is the WebSocket protocol's own code for an oversized message, not one built from
  // kCloseCodeBase, because the room service never saw the message.
  EXPECT_EQ(flood.closeCode, uint16_t(boost::beast::websocket::close_code::too_big));
  EXPECT_FALSE(flood.Has<Refused>());

  WebSocketRoomClient future;
  ASSERT_TRUE(future.Connect(httpPort()));
  std::vector<uint8_t> hello = Encode(Hello{"v1", 0, "Future"});
  // The first byte of a message is its protocol version; the rest stays a valid Hello, so nothing
  // else can cause the close. Connect is used instead of Join because no Welcome will come.
  hello[0] = kProtocolVersion + 1;
  future.SendBytes(hello);
  ASSERT_TRUE(future.WaitClosed());
  EXPECT_EQ(future.closeCode, CloseCodeOf(DisconnectReason::ProtocolVersion));
}

TEST_F(RoomWebSocketTest, AStoppingServerTellsEveryBrowserItIsGoingAwayAndTurnsNewcomersBack) {
  Start();
  WebSocketRoomClient inRoom, inLobby;
  ASSERT_TRUE(inRoom.Join(httpPort(), "Ann"));
  inRoom.Send(CreateRoom{"Last", 5, true, true, "", {}});
  ASSERT_TRUE(inRoom.WaitUntil([&] { return inRoom.Has<JoinedRoom>(); }));
  ASSERT_TRUE(inLobby.Join(httpPort(), "Bob"));
  inLobby.Send(JoinLobby{});
  ASSERT_TRUE(inLobby.WaitUntil([&] { return inLobby.Has<LobbyJoined>(); }));

  rooms_->BeginDrain(std::chrono::seconds(5));
  for (WebSocketRoomClient* c : {&inRoom, &inLobby}) {
    ASSERT_TRUE(c->WaitClosed());
    EXPECT_EQ(c->closeCode, CloseCodeOf(DisconnectReason::ShuttingDown));
  }
  // The HTTP server is still up, so the upgrade succeeds, and the newcomer learns of the shutdown
  // from the close code rather than from a failed handshake.
  WebSocketRoomClient late;
  ASSERT_TRUE(late.Connect(httpPort()));
  late.Send(Hello{"v1", 0, "Late"});
  ASSERT_TRUE(late.WaitClosed());
  EXPECT_EQ(late.closeCode, CloseCodeOf(DisconnectReason::ShuttingDown));
  EXPECT_FALSE(late.Has<Welcome>());
}

TEST_F(RoomWebSocketTest, ABrowserSentToAnotherLoopThreadReconnectsWithItsPort) {
  Start(2);
  // Each loop thread has its own port, and the port in the query picks the thread that serves the
  // browser.
  auto on = [&](int thread) { return "/rooms?port=" + std::to_string(rooms_->ports().at(thread)); };
  WebSocketRoomClient ann, bob;
  ASSERT_TRUE(ann.Join(httpPort(), "Ann", on(0)));
  // With no rooms yet the threads are tied, so the room stays on thread 0, where Ann asked. Bob,
  // on thread 1, must then be sent to thread 0's port.
  ann.Send(CreateRoom{"First", 5, true, true, "", {}});
  ASSERT_TRUE(ann.WaitUntil([&] { return ann.Has<JoinedRoom>(); }));
  ASSERT_TRUE(bob.Join(httpPort(), "Bob", on(1)));
  bob.Send(JoinRoom{"First", ""});
  ASSERT_TRUE(bob.WaitUntil([&] { return bob.Has<RoomServedElsewhere>(); }));
  uint16_t port = bob.All<RoomServedElsewhere>().at(0).port;
  EXPECT_EQ(port, rooms_->ports()[0]);

  WebSocketRoomClient moved;
  ASSERT_TRUE(moved.Join(httpPort(), "Bob", "/rooms?port=" + std::to_string(port)));
  moved.Send(JoinRoom{"First", ""});
  ASSERT_TRUE(moved.WaitUntil([&] { return moved.Has<JoinedRoom>(); }));
  EXPECT_EQ(moved.All<JoinedRoom>().at(0).players.size(), 2u);

  // An ENet player on that thread's port meets both browsers there.
  RawRoomClient cat;
  ASSERT_TRUE(cat.Join(port, "Cat"));
  cat.Send(JoinRoom{"First", ""});
  ASSERT_TRUE(cat.WaitUntil([&] { return cat.Has<JoinedRoom>(); }));
  EXPECT_EQ(cat.All<JoinedRoom>().at(0).players.size(), 3u);
  ASSERT_TRUE(moved.WaitUntil([&] { return moved.Has<PlayerJoined>(); }));

  // A browser knows only the usual port: one of no loop is served by the least busy loop; a port
  // that is no port at all is refused.
  WebSocketRoomClient usual;
  EXPECT_TRUE(usual.Join(httpPort(), "Dan", "/rooms?port=5055"));
  // Not a number, above the 16-bit maximum of 65535, and empty. The handshake succeeds for all
  // three, and the refusal is the close that follows.
  for (const std::string target : {"/rooms?port=x", "/rooms?port=70000", "/rooms?port="}) {
    WebSocketRoomClient lost;
    ASSERT_TRUE(lost.Connect(httpPort(), target)) << target;
    ASSERT_TRUE(lost.WaitClosed()) << target;
    EXPECT_EQ(lost.closeCode, CloseCodeOf(DisconnectReason::ShuttingDown)) << target;
  }
}

TEST_F(RoomWebSocketTest, OnlyAnUpgradeAtRoomsLeavesHttp) {
  Start();
  WebSocketRoomClient elsewhere;
  // The client's handshake fails on any answer that is not an upgrade, so Connect returns false.
  EXPECT_FALSE(elsewhere.Connect(httpPort(), "/v1/rooms"));  // answered as HTTP: 404
  httplib::Client client("127.0.0.1", httpPort());
  auto plain = client.Get("/rooms");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 404);
  auto health = client.Get("/healthz");  // the HTTP service goes on beside the sockets it gave up
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

}  // namespace
}  // namespace rooms

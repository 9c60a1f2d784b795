// The admin door's rooms on the real binary: the rooms and players it lists are the ones raw
// clients made over ENet, and closing a room or removing a player reaches those clients with the
// protocol's own notices.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "tests/apps/sortsmash-server/real_server_test.h"

namespace server_app_test {
namespace {

using nlohmann::json;

// Checks the admin HTTP interface against rooms that raw clients really hold. StartWithDoor
// launches the server with an admin listener and points door_ at its port, so it must run before
// Rooms or Post. Each test then changes something through one side, a client or the door, and
// looks for the effect on the other: in the listing, in a client's inbox or in its disconnect
// data. Since the two sides use separate connections, a test waits for the client's message before
// it reads a listing that depends on it.
class ServerAdminRoomsTest : public RealServerTest {
 protected:
  std::unique_ptr<ServerProcess> StartWithDoor(std::vector<std::string> extra = {}) {
    // Port 0 lets the system choose, so the real port is known only from the admin_listening line.
    extra.insert(extra.end(), {"--admin-listen", "127.0.0.1:0"});
    auto server = Start(extra);
    std::string admin = server->WaitForLine({"event=admin_listening"}, 5s);
    EXPECT_FALSE(admin.empty());
    door_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi("0" + FieldOf(admin, "port")));
    door_->set_connection_timeout(5);
    door_->set_read_timeout(5);
    return server;
  }

  json Rooms() {
    auto r = door_->Get("/admin/rooms");
    EXPECT_TRUE(r);
    // EXPECT_TRUE does not stop the test, so without this return a failed request would be
    // dereferenced below.
    if (!r) return json::object();
    EXPECT_EQ(r->status, 200) << r->body;
    return json::parse(r->body, nullptr, false)["rooms"];
  }

  std::pair<int, json> Post(const std::string& path, const json& body) {
    auto r = door_->Post(path, body.dump(), "application/json");
    EXPECT_TRUE(r) << path;
    if (!r) return {0, json()};
    // Parsing without exceptions turns a body that is not JSON into a discarded value, so the test
    // fails on its expectations instead of on a throw. A status of 0 means no answer came.
    return {r->status, json::parse(r->body, nullptr, false)};
  }

  // A refusal that answers a request carries that request's type; 0 marks a notice the server sent
  // on its own. The search covers the whole history, so a notice that arrived earlier counts too.
  static bool NoticeCame(RawRoomClient& c, rooms::ErrorCode code) {
    return c.PumpUntil(
        [&] {
          for (const auto& r : c.All<rooms::Refused>())
            if (r.code == code && uint8_t(r.request) == 0) return true;
          return false;
        },
        5s);
  }

  std::unique_ptr<httplib::Client> door_;
};

TEST_F(ServerAdminRoomsTest, ListsEachRoomWithItsPlayersMasterGameAndPort) {
  auto server = StartWithDoor();
  auto [master, other] = Game("Alpha");
  auto solo = Greeted("Solo", 1);
  solo->Send(rooms::CreateRoom{"Beta", 3, true, true, "", {}});
  ASSERT_TRUE(solo->PumpUntil([&] { return solo->Got<rooms::JoinedRoom>(); }, 5s));
  master->Send(rooms::RemoteCall{1, "LoadLevel", {}});  // the master starts Alpha's game
  // Both calls travel on the same reliable channel, so once the other player has seen 7 the server
  // has already handled LoadLevel, and the listing below can expect inGame to be true.
  ASSERT_TRUE(CallReaches(*master, *other, 7));         // after it, in order

  json rooms = Rooms();
  ASSERT_EQ(rooms.size(), 2u) << rooms.dump();
  // Compares the whole object, so a field added to the listing fails here as well. Region 0 from
  // Greeted's default shows as "eu", and Solo's 1 as "us". The parentheses keep the macro from
  // splitting at the commas.
  EXPECT_EQ(rooms[0],
            (json{{"name", "Alpha"},
                  {"region", "eu"},
                  {"gameVersion", "v1"},
                  {"thread", 0},
                  {"port", roomsPort_},
                  {"master", 1},
                  {"inGame", true},
                  {"maxPlayers", 5},
                  {"players", {{{"actor", 1}, {"name", "Master"}}, {{"actor", 2}, {"name", "Other"}}}}}));
  EXPECT_EQ(rooms[1]["name"], "Beta");
  EXPECT_EQ(rooms[1]["region"], "us");
  EXPECT_EQ(rooms[1]["inGame"], false);
  EXPECT_EQ(rooms[1]["players"], (json{{{"actor", 1}, {"name", "Solo"}}}));

  // The listing follows the rooms: the master leaves, the other is master now.
  master->Send(rooms::LeaveRoom{});
  // The listing comes over another connection, so it is read only after this message shows that
  // the server has handled the leave.
  ASSERT_TRUE(other->PumpUntil([&] { return other->Got<rooms::MasterChanged>(); }, 5s));
  rooms = Rooms();
  ASSERT_EQ(rooms.size(), 2u);
  // Actor numbers stay with their players: the remaining one is still 2 and is not renumbered to
  // 1.
  EXPECT_EQ(rooms[0]["master"], 2);
  EXPECT_EQ(rooms[0]["players"].size(), 1u);
}

// Each room thread lists its own rooms: the door gathers them all, and acts on a room of either.
TEST_F(ServerAdminRoomsTest, ListsAndActsOnTheRoomsOfEveryThread) {
  auto server = StartWithDoor({"--threads", "2"});
  std::string listening = server->WaitForLine({"event=rooms_listening"}, 5s);
  std::string ports = FieldOf(listening, "ports");
  ASSERT_NE(ports.find(','), std::string::npos) << listening;
  // Takes what follows the comma: "40001,40002" gives 40002, the port of thread 1. The comma is
  // asserted first, because without one the find would wrap round to position 0.
  auto second = static_cast<uint16_t>(std::stoi(ports.substr(ports.find(',') + 1)));
  auto first = Greeted("First");
  auto other = Greeted("Second", 0, second);
  for (auto [c, name] : {std::pair{first.get(), "One"}, std::pair{other.get(), "Two"}}) {
    c->Send(rooms::CreateRoom{name, 5, true, true, "", {}});
    ASSERT_TRUE(c->PumpUntil([&] { return c->Got<rooms::JoinedRoom>(); }, 5s)) << name;
  }

  json rooms = Rooms();
  ASSERT_EQ(rooms.size(), 2u) << rooms.dump();
  EXPECT_EQ(rooms[0]["name"], "One");
  EXPECT_EQ(rooms[0]["thread"], 0);
  EXPECT_EQ(rooms[0]["port"], roomsPort_);
  EXPECT_EQ(rooms[1]["name"], "Two");
  EXPECT_EQ(rooms[1]["thread"], 1);
  EXPECT_EQ(rooms[1]["port"], second);

  // Actor numbers count within a room, so the creator of "Two" is actor 1 there. It is the only
  // member, and the room goes from the listing with it.
  auto [status, body] = Post("/admin/players/remove", {{"room", "Two"}, {"actor", 1}});
  EXPECT_EQ(status, 200) << body.dump();
  ASSERT_TRUE(other->PumpUntil([&] { return !other->connected(); }, 5s));
  rooms = Rooms();
  ASSERT_EQ(rooms.size(), 1u) << rooms.dump();
  EXPECT_EQ(rooms[0]["name"], "One");
}

TEST_F(ServerAdminRoomsTest, ClosingARoomTellsEveryMemberAndLeavesThemConnected) {
  auto server = StartWithDoor();
  auto [master, other] = Game("Alpha");

  auto [status, body] = Post("/admin/rooms/close", {{"room", "Alpha"}});
  EXPECT_EQ(status, 200) << body.dump();
  EXPECT_EQ(body, (json{{"closed", "Alpha"}, {"playersTold", 2}}));
  for (RawRoomClient* c : {master.get(), other.get()}) {
    ASSERT_TRUE(NoticeCame(*c, rooms::ErrorCode::RoomClosed));
    // The notice gives the reason and LeftRoom puts the client back in the lobby; the connection
    // outlives both.
    ASSERT_TRUE(c->PumpUntil([&] { return c->Got<rooms::LeftRoom>(); }, 5s));
    EXPECT_TRUE(c->connected());
  }
  EXPECT_TRUE(Rooms().empty());
  EXPECT_FALSE(server->WaitForLine({"event=admin_room_closed", "room=Alpha", "players=2"}, 5s).empty());

  // The name is free again: a player back in the lobby may open it anew.
  master->Send(rooms::CreateRoom{"Alpha", 5, true, true, "", {}});
  // The first JoinedRoom is still in the inbox, so Got would hold at once; a count of 2 proves the
  // new join.
  ASSERT_TRUE(master->PumpUntil([&] { return master->All<rooms::JoinedRoom>().size() == 2; }, 5s));
}

// During a drain a closed room's players have nothing left to do: they go as leavers do then, and
// the drain, waiting for games, ends without its full time.
TEST_F(ServerAdminRoomsTest, ClosingARoomDuringADrainSendsItsPlayersAwayAndTheDrainEnds) {
  auto server = StartWithDoor({"--drain-timeout-s", "60"});
  auto [master, other] = Game("Alpha");
  server->Signal(SIGTERM);
  // Waiting for this line makes sure the close below arrives during the drain, when leavers are
  // disconnected, and not before it, when they would stay connected.
  ASSERT_FALSE(server->WaitForLine({"event=rooms_draining", "players_in_rooms=2"}, 5s).empty());

  auto [status, body] = Post("/admin/rooms/close", {{"room", "Alpha"}});
  EXPECT_EQ(status, 200) << body.dump();
  for (RawRoomClient* c : {master.get(), other.get()}) {
    ASSERT_TRUE(NoticeCame(*c, rooms::ErrorCode::RoomClosed));
    ASSERT_TRUE(c->PumpUntil([&] { return !c->connected(); }, 5s));
    EXPECT_EQ(c->disconnectData(), uint32_t(rooms::DisconnectReason::ShuttingDown));
  }
  // The drain may last 60 seconds, so an exit within 10 shows that it ended because the rooms were
  // empty.
  EXPECT_EQ(server->Wait(10s), 0);
}

TEST_F(ServerAdminRoomsTest, RemovingAPlayerTellsItThenDisconnectsItAndTheRoomPlaysOn) {
  auto server = StartWithDoor();
  auto [master, other] = Game("Alpha");

  auto [status, body] = Post("/admin/players/remove", {{"room", "Alpha"}, {"actor", 2}});
  EXPECT_EQ(status, 200) << body.dump();
  EXPECT_EQ(body, (json{{"removed", 2}, {"room", "Alpha"}}));
  ASSERT_TRUE(NoticeCame(*other, rooms::ErrorCode::Kicked));
  ASSERT_TRUE(other->PumpUntil([&] { return !other->connected(); }, 5s));
  // A removed player is disconnected with Refused, whereas one sent away by a drain gets
  // ShuttingDown.
  EXPECT_EQ(other->disconnectData(), uint32_t(rooms::DisconnectReason::Refused));
  ASSERT_TRUE(master->PumpUntil([&] { return master->Got<rooms::PlayerLeft>(); }, 5s));
  EXPECT_EQ(master->All<rooms::PlayerLeft>().front().actor, 2);
  EXPECT_TRUE(master->connected());
  json rooms = Rooms();
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0]["players"], (json{{{"actor", 1}, {"name", "Master"}}}));
}

TEST_F(ServerAdminRoomsTest, UnknownRoomsAndPlayersAndBadBodiesAreRefusedWithAClearError) {
  auto server = StartWithDoor();
  auto [master, other] = Game("Alpha");
  // "Twin" in two regions: a bare name is not enough to act on either.
  auto eu = Greeted("EuTwin", 0);
  auto us = Greeted("UsTwin", 1);
  for (RawRoomClient* c : {eu.get(), us.get()}) {
    c->Send(rooms::CreateRoom{"Twin", 5, true, true, "", {}});
    ASSERT_TRUE(c->PumpUntil([&] { return c->Got<rooms::JoinedRoom>(); }, 5s));
  }

  struct Case {
    const char* path;
    json body;
    int status;
    const char* error;
  };
  // Each row breaks one thing. "Alpha" exists only in eu, so asking for it in us gives 404; "Twin"
  // exists in both, so the bare name gives 409. An actor of "2" is a string, not a number, and
  // gives 400, while the well-formed but absent actor 9 gives 404.
  const Case cases[] = {
      {"/admin/rooms/close", {{"room", "Nowhere"}}, 404, "RoomNotFound"},
      {"/admin/rooms/close", {{"room", "Alpha"}, {"region", "us"}}, 404, "RoomNotFound"},
      {"/admin/rooms/close", {{"room", "Twin"}}, 409, "RoomAmbiguous"},
      {"/admin/rooms/close", {{"name", "Alpha"}}, 400, "InvalidParams"},
      {"/admin/players/remove", {{"room", "Nowhere"}, {"actor", 1}}, 404, "RoomNotFound"},
      {"/admin/players/remove", {{"room", "Alpha"}, {"actor", 9}}, 404, "PlayerNotFound"},
      {"/admin/players/remove", {{"room", "Alpha"}, {"actor", "2"}}, 400, "InvalidParams"},
      {"/admin/players/remove", {{"room", "Alpha"}}, 400, "InvalidParams"},
      {"/admin/players/remove", {{"room", "Twin"}, {"actor", 1}}, 409, "RoomAmbiguous"},
  };
  for (const Case& c : cases) {
    auto [status, body] = Post(c.path, c.body);
    EXPECT_EQ(status, c.status) << c.path << " " << c.body.dump();
    EXPECT_EQ(body["error"], c.error) << c.path << " " << c.body.dump();
    EXPECT_TRUE(body["errorMessage"].is_string()) << body.dump();
  }
  // The path exists but takes POST, so a GET is answered with 405 and not 404.
  auto wrongMethod = door_->Get("/admin/rooms/close");
  ASSERT_TRUE(wrongMethod);
  EXPECT_EQ(wrongMethod->status, 405);
  auto notJson = door_->Post("/admin/rooms/close", "room=Alpha", "text/plain");
  ASSERT_TRUE(notJson);
  EXPECT_EQ(notJson->status, 400);

  // Nothing refused changed anything; a region names one twin.
  EXPECT_EQ(Rooms().size(), 3u);
  auto [status, body] = Post("/admin/rooms/close", {{"room", "Twin"}, {"region", "us"}});
  EXPECT_EQ(status, 200) << body.dump();
  ASSERT_TRUE(NoticeCame(*us, rooms::ErrorCode::RoomClosed));
  json rooms = Rooms();
  // Alpha and the eu twin remain of the three rooms, so the region picked exactly one of the two.
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[1]["name"], "Twin");
  EXPECT_EQ(rooms[1]["region"], "eu");
}

}  // namespace
}  // namespace server_app_test

// The installed kind of run: the real binary with its flags, clients in rooms over ENet and
// players posting scores over HTTP. /metrics counts them; SIGTERM tells every client it is going
// away, exits 0, and a restart on the same database has every score that was acknowledged.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/apps/sortsmash-server/raw_room_client.h"
#include "tests/apps/sortsmash-server/server_process.h"

namespace server_app_test {
namespace {

using namespace std::chrono_literals;

// Start() has to run before Http(), SignIn() or Greeted(), because it fills in the two ports they
// connect to. A test may call it again to restart the server: the directory, and with it the
// database, stays the same while the ports are replaced.
class ServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep two tests, or two runs side by side, out of each
    // other's database.
    dir_ = std::filesystem::temp_directory_path() /
           ("sortsmash-server-app-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // Runs after the test body's locals are gone, so a ServerProcess held there has already ended
  // its child before the database is deleted.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Starts on free loopback ports; the ports come from its "server_started" line.
  std::unique_ptr<ServerProcess> Start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--rooms-bind", "127.0.0.1", "--rooms-port", "0", "--http-host",
                                     "127.0.0.1", "--http-port", "0", "--db", (dir_ / "server.db").string(),
                                     // its clients test the process, not the accounts
                                     "--rooms-allow-unticketed", "true"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto process = std::make_unique<ServerProcess>(args);
    std::string started = process->WaitForLine({"event=server_started"}, 20s);
    EXPECT_FALSE(started.empty()) << "the server did not start";
    // FieldOf() gives an empty text when the field is absent and std::stoi throws on that. The
    // leading zero turns it into port 0, while "0" + "5055" still reads as 5055.
    roomsPort_ = static_cast<uint16_t>(std::stoi("0" + FieldOf(started, "rooms_port")));
    httpPort_ = std::stoi("0" + FieldOf(started, "http_port"));
    return process;
  }

  httplib::Client Http() {
    // Built anew on each call, so after a restart it goes to the new port.
    httplib::Client client("127.0.0.1", httpPort_);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client;
  }

  // Signed in through the game services; returns the token.
  std::string SignIn(const std::string& name, const std::string& deviceKey) {
    auto r = Http().Post("/v1/gameservices/signin",
                         nlohmann::json{{"deviceKey", deviceKey}, {"displayName", name}}.dump(),
                         "application/json");
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    // A failed sign-in is recorded above but does not end the test; the caller then gets an empty
    // token.
    return r && r->status == 200 ? nlohmann::json::parse(r->body)["token"].get<std::string>() : "";
  }

  // Returns after the server's Welcome, so the server already knows the player when the test goes
  // on. A timeout is recorded as a failure, yet the client is still returned.
  std::unique_ptr<RawRoomClient> Greeted(const std::string& name, uint8_t region) {
    auto c = std::make_unique<RawRoomClient>(roomsPort_);
    EXPECT_TRUE(c->PumpUntil([&] { return c->connected(); }, 5s)) << name;
    c->Send(rooms::Hello{"v1", region, name});
    EXPECT_TRUE(c->PumpUntil([&] { return c->Got<rooms::Welcome>(); }, 5s)) << name;
    return c;
  }

  // Reads one value from the /metrics text, or -1 when the series is absent. A check for at least
  // 0 therefore tests that the series is there.
  static double Metric(const std::string& text, const std::string& series) {
    // The newline before and the space after make the whole name match, not a part of a longer
    // one. For "\nfoo 4" the number starts at + 3 + 2, past the newline, the name and the space.
    size_t at = text.find("\n" + series + " ");
    if (at == std::string::npos) return -1;
    return std::stod(text.substr(at + series.size() + 2));
  }

  std::filesystem::path dir_;
  // Both ports are 0 until Start() has read them from the log.
  uint16_t roomsPort_ = 0;
  int httpPort_ = 0;
};

TEST_F(ServerProcessTest, MetricsCountThePlayersInTheirRoomsAndTheStatusPageSaysTheSame) {
  auto server = Start();
  // Region 0 shows up as "eu" in the metrics below and region 1 as "us".
  auto ann = Greeted("Ann", 0), bob = Greeted("Bob", 0), carl = Greeted("Carl", 1), dora = Greeted("Dora", 0);
  ann->Send(rooms::CreateRoom{"Alpha", 5, true, true, "", {}});
  // Alpha must exist before Bob asks for it, or his join could be refused.
  ASSERT_TRUE(ann->PumpUntil([&] { return ann->Got<rooms::JoinedRoom>(); }, 5s));
  bob->Send(rooms::JoinRoom{"Alpha", ""});
  carl->Send(rooms::CreateRoom{"Beta", 5, true, true, "", {}});
  // Nobody creates this room, so Dora is refused and stays connected without a room.
  dora->Send(rooms::JoinRoom{"Nowhere", ""});
  ASSERT_TRUE(bob->PumpUntil([&] { return bob->Got<rooms::JoinedRoom>(); }, 5s));
  ASSERT_TRUE(carl->PumpUntil([&] { return carl->Got<rooms::JoinedRoom>(); }, 5s));
  ASSERT_TRUE(dora->PumpUntil([&] { return dora->Got<rooms::Refused>(); }, 5s));
  ann->Send(rooms::RemoteCall{1, "StartGameRPC", {}});
  // Each request's answer is awaited before /metrics is read, so the counts below are settled.
  ASSERT_TRUE(bob->PumpUntil([&] { return bob->Got<rooms::RemoteCallEvent>(); }, 5s));

  auto metrics = Http().Get("/metrics");
  ASSERT_TRUE(metrics && metrics->status == 200);
  const std::string& m = metrics->body;
  // Dora counts here as connected, but not among the 2 + 1 players in rooms.
  EXPECT_EQ(Metric(m, "sortsmash_rooms_players"), 4) << m;
  EXPECT_EQ(Metric(m, "sortsmash_rooms_rooms{region=\"eu\"}"), 1);
  EXPECT_EQ(Metric(m, "sortsmash_rooms_rooms{region=\"us\"}"), 1);
  EXPECT_EQ(Metric(m, "sortsmash_rooms_players_in_rooms{region=\"eu\"}"), 2);
  EXPECT_EQ(Metric(m, "sortsmash_rooms_players_in_rooms{region=\"us\"}"), 1);
  EXPECT_EQ(Metric(m, "sortsmash_rooms_created_total"), 2);
  // Bob's join alone: Ann and Carl got a JoinedRoom for creating theirs, which does not count as a
  // join, and Dora's was refused.
  EXPECT_EQ(Metric(m, "sortsmash_rooms_joins_total"), 1);
  EXPECT_EQ(Metric(m, "sortsmash_rooms_refusals_total{code=\"RoomNotFound\"}"), 1);
  EXPECT_EQ(Metric(m, "sortsmash_rooms_remote_calls_total"), 1);
  EXPECT_GE(Metric(m, "sortsmash_rooms_copies_sent_total"), 2);
  EXPECT_GT(Metric(m, "sortsmash_rooms_loop_pass_seconds_count"), 0);
  EXPECT_GE(Metric(m, "sortsmash_rooms_datagrams_dropped_total"), 0);
  EXPECT_NE(m.find("sortsmash_http_requests_total"), std::string::npos);

  auto health = Http().Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  auto page = Http().Get("/");
  ASSERT_TRUE(page && page->status == 200);
  EXPECT_NE(page->body.find("<td>Players</td><td>4 connected, 3 in rooms</td>"), std::string::npos)
      << page->body;
  EXPECT_NE(page->body.find("<td>Rooms</td><td>2 (eu 1, us 1)</td>"), std::string::npos) << page->body;

  // The log names the rooms and the refusals, one event a line.
  EXPECT_FALSE(
      server->WaitForLine({"level=info", "event=room_created", "room=Alpha", "region=eu"}, 1s).empty());
  EXPECT_FALSE(
      server->WaitForLine({"event=request_refused", "request=JoinRoom", "code=RoomNotFound"}, 1s).empty());
}

TEST_F(ServerProcessTest, SigtermTellsEveryClientAndKeepsEveryAcknowledgedScore) {
  auto server = Start();
  std::vector<std::unique_ptr<RawRoomClient>> clients;
  // Three of the four go into a room and one does not, so the goodbye is tested for both kinds.
  for (int i = 0; i < 4; ++i) clients.push_back(Greeted("P" + std::to_string(i), 0));
  clients[0]->Send(rooms::CreateRoom{"Last", 5, true, true, "", {}});
  ASSERT_TRUE(clients[0]->PumpUntil([&] { return clients[0]->Got<rooms::JoinedRoom>(); }, 5s));
  for (int i = 1; i < 3; ++i) {
    clients[i]->Send(rooms::JoinRoom{"Last", ""});
    ASSERT_TRUE(clients[i]->PumpUntil([&] { return clients[i]->Got<rooms::JoinedRoom>(); }, 5s));
  }  // clients[3] stays in the lobby

  // Players post rising scores while the stop comes; each keeps the last one acknowledged.
  const std::vector<std::string> names = {"Alice", "Bruno", "Chiara"};
  std::vector<std::string> tokens, keys;
  for (size_t i = 0; i < names.size(); ++i) {
    keys.push_back("device-key-of-" + names[i] + "-0123456789");
    tokens.push_back(SignIn(names[i], keys.back()));
  }
  // Sized once, since atomics cannot be moved. Each element starts at 0, which means nothing
  // acknowledged yet.
  std::vector<std::atomic<int64_t>> acknowledged(names.size());
  std::atomic<int> posts{0};
  std::vector<std::thread> posters;
  for (size_t i = 0; i < names.size(); ++i) {
    // The index is copied because the loop changes it while the thread runs.
    posters.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", httpPort_);
      client.set_read_timeout(5);
      httplib::Headers auth = {{"Authorization", "Bearer " + tokens[i]}};
      for (int64_t score = 1; score < 100000; ++score) {
        auto r =
            client.Post("/v1/leaderboards/smash/scores", auth,
                        nlohmann::json{{"score", score}, {"gameSeconds", 86400}}.dump(), "application/json");
        if (!r || r->status != 200) return;
        // Set after the 200 answer, so it never runs ahead of the server. As the scores rise, the
        // last one acknowledged is also the best.
        acknowledged[i] = score;
        ++posts;
      }
    });
  }
  while (posts < 30) std::this_thread::yield();  // the scores are under way

  // Taken before the signal, so the second allowed below covers the whole way from signal to
  // goodbye.
  auto stopAt = std::chrono::steady_clock::now();
  server->Signal(SIGTERM);
  for (auto& c : clients) {
    ASSERT_TRUE(c->PumpUntil([&] { return !c->connected(); }, 1s)) << "no goodbye within a second";
    EXPECT_EQ(c->disconnectData(), uint32_t(rooms::DisconnectReason::ShuttingDown));
    EXPECT_LT(c->disconnectedAt() - stopAt, 1s);
  }
  // A server killed by the signal itself would give 128 + 15 = 143, so 0 shows that it handled
  // SIGTERM and exited.
  EXPECT_EQ(server->Wait(15s), 0);
  // The posters end on their first failed request. They must be done before the acknowledged
  // scores are compared and before Start() changes the port they read.
  for (auto& t : posters) t.join();
  // No waiting is needed: Wait() returned after the log pipe closed, so the last line is already
  // stored.
  EXPECT_FALSE(server->WaitForLine({"event=server_stopped"}, 0s).empty());
  // Copied here because the next line destroys the process object together with its log.
  std::vector<std::string> firstRunLog = server->lines();
  server.reset();

  // The same database, restarted: nothing acknowledged is missing.
  auto again = Start();
  auto board = Http().Get("/v1/leaderboards/smash?limit=100");
  ASSERT_TRUE(board && board->status == 200);
  std::map<std::string, int64_t> best;
  nlohmann::json entries = nlohmann::json::parse(board->body)["entries"];
  for (const auto& e : entries) best[e["displayName"].get<std::string>()] = e["score"].get<int64_t>();
  for (size_t i = 0; i < names.size(); ++i) {
    // Without this check a player with nothing acknowledged would pass the next one, as a name
    // missing from the map reads as 0.
    EXPECT_GT(acknowledged[i].load(), 0) << names[i];
    // The stored score may be higher: if 12 was acknowledged and the stop cut off the answer to
    // 13, the database may hold either.
    EXPECT_GE(best[names[i]], acknowledged[i].load()) << names[i];
  }
  // No token or device key went into the log.
  for (const std::string& line : firstRunLog) {
    for (const std::string& secret : tokens) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (const std::string& secret : keys) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

TEST_F(ServerProcessTest, ASecondSigtermEndsAStopThatWaitsOnASilentClient) {
  // A client that never answers keeps the rooms draining for half the stop timeout (30 s here).
  auto server = Start({"--stop-timeout-ms", "60000", "--rooms-timeout-ms", "60000"});
  auto silent = Greeted("Silent", 0);
  server->Signal(SIGTERM);
  // The second signal waits until the first has taken effect. Two SIGTERMs pending at once can
  // merge into one, as ordinary signals do not queue.
  ASSERT_FALSE(server->WaitForLine({"event=rooms_draining", "peers=1"}, 5s).empty());
  server->Signal(SIGTERM);
  // Five seconds is far below the 30 seconds of draining, so an exit in time comes from the second
  // signal.
  EXPECT_EQ(server->Wait(5s), 1);
  EXPECT_FALSE(
      server->WaitForLine({"level=warning", "event=stop_forced", "reason=second_signal"}, 0s).empty());
}

TEST_F(ServerProcessTest, AStopThatWaitsOnASilentClientEndsWithinItsBound) {
  // The long rooms timeout keeps the silent client from being dropped early, so the stop timeout
  // is what ends the drain, after 500 ms.
  auto server = Start({"--stop-timeout-ms", "1000", "--rooms-timeout-ms", "60000"});
  auto silent = Greeted("Silent", 0);
  auto stopAt = std::chrono::steady_clock::now();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(5s), 0);  // the drain gives up on it at half the bound and the stop ends
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 1s);
}

TEST_F(ServerProcessTest, ABadSettingStopsTheStartWithOneLineAndExitCode2) {
  std::filesystem::path conf = dir_ / "server.conf";
  {
    std::ofstream out(conf);
    out << "# test\nrooms-port = 5055\nrooms-max-rooms = lots\n";
  }
  // Started directly, not through Start(), which would report the missing "server_started" line as
  // a failure.
  ServerProcess bad({"--config", conf.string()});
  EXPECT_EQ(bad.Wait(10s), 2);
  EXPECT_EQ(bad.lines(), (std::vector<std::string>{"sortsmash-server: " + conf.string() +
                                                   ":3: rooms-max-rooms: \"lots\" is not a valid N"}));

  {
    std::ofstream out(conf);
    out << "# test\nrooms-port = 5055\nrooms-max-rooms = 20\n";
  }
  // The limit is given twice, 20 in the file and 10 as a flag, to see which one wins.
  ServerProcess listing({"--config", conf.string(), "--rooms-max-rooms", "10", "--print-config"});
  EXPECT_EQ(listing.Wait(10s), 0);
  std::vector<std::string> lines = listing.lines();
  // Finds a setting by its full name at the start of a line. An unknown key gives an empty text,
  // which fails the searches below.
  auto line = [&](const std::string& key) {
    for (const std::string& l : lines)
      if (l.rfind(key + " = ", 0) == 0) return l;
    return std::string();
  };
  EXPECT_NE(line("rooms-port").find("# " + conf.string() + ":2"), std::string::npos);
  // The space after 10 keeps a value such as 100 from matching.
  EXPECT_NE(line("rooms-max-rooms").find("= 10 "), std::string::npos);
  EXPECT_NE(line("rooms-max-rooms").find("# flag"), std::string::npos);
  EXPECT_NE(line("http-port").find("# default"), std::string::npos);
}

}  // namespace
}  // namespace server_app_test

// sortsmash-server --backup FILE while the server runs: sixteen players post scores, the copy is
// taken among their writes, and it passes the integrity check and holds every score that was
// acknowledged before the backup began.
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/apps/sortsmash-server/server_process.h"

namespace server_app_test {
namespace {

using namespace std::chrono_literals;

// Takes a backup of a live database with a second process while sixteen threads post scores over
// HTTP, then opens the copy with SQLite itself. The posters share one atomic slot each for the
// last acknowledged score, plus a post counter and a stop flag. The main thread reads the slots
// before it starts the backup, so those values are a lower bound on what the copy must hold. At
// the end a new server is started on the copy to show that it can be served.
class ServerBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("sortsmash-server-backup-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// One text or number from a query of the copy.
int64_t Count(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return -1;
  // Gives -1 when there is no row, as for a failed prepare, so that neither is mistaken for a real
  // count of 0.
  int64_t n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  sqlite3_finalize(statement);
  return n;
}

TEST_F(ServerBackupTest, ABackupAmongSixteenPostersPassesTheIntegrityCheckAndHoldsEveryAcknowledgedScore) {
  const std::string db = (dir_ / "live.db").string();
  ServerProcess server({"--rooms-bind", "127.0.0.1", "--rooms-port", "0", "--http-host", "127.0.0.1",
                        "--http-port", "0", "--threads", "1", "--db", db});
  std::string started = server.WaitForLine({"event=server_started"}, 20s);
  ASSERT_FALSE(started.empty());
  const int port = std::stoi("0" + FieldOf(started, "http_port"));

  constexpr int kPlayers = 16;
  std::vector<std::string> tokens;
  for (int i = 0; i < kPlayers; ++i) {
    httplib::Client client("127.0.0.1", port);
    auto r =
        client.Post("/v1/gameservices/signin",
                    nlohmann::json{{"deviceKey", "backup-device-key-" + std::to_string(i) + "-0123456789"},
                                   {"displayName", "Poster" + std::to_string(i)}}
                        .dump(),
                    "application/json");
    ASSERT_TRUE(r && r->status == 200);
    tokens.push_back(nlohmann::json::parse(r->body)["token"].get<std::string>());
  }
  // Each player posts 1, 2, 3, ... and keeps the last score the server acknowledged.
  std::vector<std::atomic<int64_t>> acknowledged(kPlayers);
  std::atomic<bool> stop{false};
  std::atomic<int> posts{0};
  std::vector<std::thread> posters;
  for (int i = 0; i < kPlayers; ++i) {
    posters.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(10);
      httplib::Headers auth = {{"Authorization", "Bearer " + tokens[size_t(i)]}};
      for (int64_t score = 1; !stop; ++score) {
        auto r =
            client.Post("/v1/leaderboards/smash/scores", auth,
                        nlohmann::json{{"score", score}, {"gameSeconds", 86400}}.dump(), "application/json");
        // Stopping at the first failure keeps the acknowledged scores free of gaps: a slot holding
        // 12 means that 1 to 12 were all accepted. The count below depends on that.
        if (!r || r->status != 200) return;
        // Stored only after the 200, so the main thread cannot read a score that the server has
        // not yet acknowledged.
        acknowledged[size_t(i)] = score;
        ++posts;
      }
    });
  }
  while (posts < 200) std::this_thread::yield();  // every poster is under way

  std::vector<int64_t> before(kPlayers);
  // This must come before the backup process starts; scores acknowledged later may or may not be
  // in the copy.
  for (int i = 0; i < kPlayers; ++i) before[size_t(i)] = acknowledged[size_t(i)];
  const int postsBefore = posts;
  const std::string copy = (dir_ / "copy.db").string();
  ServerProcess backup({"--db", db, "--backup", copy});
  EXPECT_EQ(backup.Wait(60s), 0);
  EXPECT_FALSE(backup.WaitForLine({"integrity check ok"}, 0s).empty());
  // Read before the posters are told to stop, so it counts posts made while the backup process
  // ran. At 0 the test would have proved nothing about concurrent writes.
  const int postsDuring = posts - postsBefore;
  stop = true;
  // The posters are joined before the server is signalled, so none is still posting when it stops,
  // and none outlives the locals it refers to.
  for (auto& t : posters) t.join();
  EXPECT_GT(postsDuring, 0) << "the backup was taken while the scores went on";
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(15s), 0);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Closes the copy on every way out, including an ASSERT that returns early.
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> restored(raw, sqlite3_close);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  // SQLite refuses to close a connection that still has an open statement, so it is finalized
  // first.
  sqlite3_finalize(check);
  for (int i = 0; i < kPlayers; ++i) {
    std::string player =
        "(SELECT player_id FROM players WHERE display_name = 'Poster" + std::to_string(i) + "')";
    EXPECT_GT(before[size_t(i)], 0);
    // Counts the distinct scores up to the snapshot: with 12 acknowledged, 1 to 12 must give 12,
    // and a lost one would give 11. Later scores that reached the copy are left out by the upper
    // limit.
    EXPECT_EQ(Count(raw, "SELECT COUNT(DISTINCT score) FROM score_events WHERE player_id = " + player +
                             " AND score <= " + std::to_string(before[size_t(i)])),
              before[size_t(i)])
        << "Poster" << i;
    // The scores table may already hold a later post than the snapshot, so this asks for at least
    // that value, not for equality.
    EXPECT_GE(Count(raw, "SELECT score FROM scores WHERE player_id = " + player), before[size_t(i)])
        << "Poster" << i;
  }

  // Restored: a server on the copy serves its leaderboard.
  ServerProcess again({"--rooms-bind", "127.0.0.1", "--rooms-port", "0", "--http-host", "127.0.0.1",
                       "--http-port", "0", "--threads", "1", "--db", copy});
  std::string up = again.WaitForLine({"event=server_started"}, 20s);
  ASSERT_FALSE(up.empty());
  httplib::Client client("127.0.0.1", std::stoi("0" + FieldOf(up, "http_port")));
  auto board = client.Get("/v1/leaderboards/smash?limit=100");
  ASSERT_TRUE(board && board->status == 200);
  // The limit of 100 is above the sixteen players, so each must appear as one entry, however many
  // scores it posted.
  EXPECT_EQ(nlohmann::json::parse(board->body)["entries"].size(), size_t(kPlayers));

  // A second backup to the same file is refused: an old copy is never overwritten.
  ServerProcess twice({"--db", copy, "--backup", copy});
  EXPECT_EQ(twice.Wait(10s), 1);
}

}  // namespace
}  // namespace server_app_test

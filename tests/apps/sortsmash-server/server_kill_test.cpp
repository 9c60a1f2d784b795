// Every write the server acknowledged survives a SIGKILL: a real sortsmash-server process on free
// ports takes registrations and score posts from several clients and is killed at a moment picked
// by a seeded random generator, then started again on the same database, a few times over. After
// each kill the database passes SQLite's integrity check and holds every acknowledged account and
// every acknowledged best score.
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/accounts/title_id.h"
#include "server/log/server_log.h"
#include "server/store/sqlite_store.h"
#include "tests/apps/sortsmash-server/server_process.h"

namespace server_app_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using server::BoardEntry;
using server::kDefaultTitleId;
using server::SqliteStore;

// The server on free loopback ports over `db`; its HTTP port comes from its "server_started" line.
std::unique_ptr<ServerProcess> StartOn(const std::filesystem::path& db, int& httpPort) {
  auto process = std::make_unique<ServerProcess>(
      std::vector<std::string>{"--rooms-bind", "127.0.0.1", "--rooms-port", "0", "--http-host", "127.0.0.1",
                               "--http-port", "0", "--db", db.string()});
  std::string started = process->WaitForLine({"event=server_started"}, 20s);
  httpPort = std::stoi("0" + FieldOf(started, "http_port"));
  return process;
}

std::string Output(ServerProcess& process) {
  std::string all;
  for (const std::string& line : process.lines()) all += line + "\n";
  return all;
}

// What the server said it stored, and what it was asked to store.
struct Ledger {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> accounts;         // acknowledged registrations
  std::map<std::string, int64_t> bestAcked;  // per display name, the highest acknowledged score
  std::map<std::string, int64_t> highestSent;
  int registrationAcks = 0, scoreAcks = 0;
};

std::unique_ptr<httplib::Client> Client(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_connection_timeout(5, 0);
  client->set_read_timeout(10, 0);
  return client;
}

// Registers accounts until the server stops answering.
void Register(int port, const std::string& prefix, Ledger& ledger) {
  auto client = Client(port);
  for (int i = 0;; ++i) {
    std::string name = prefix + "n" + std::to_string(i);
    json body = {{"titleId", kDefaultTitleId},
                 {"username", name},
                 {"password", "secret-" + name},
                 {"email", name + "@kill.example"}};
    auto r = client->Post("/v1/accounts/register", body.dump(), "application/json");
    if (!r || r->status != 200) return;
    std::lock_guard lock(ledger.mutex);
    ledger.accounts.push_back(name);
    ++ledger.registrationAcks;
    ledger.changed.notify_all();
  }
}

// Signs one player in and posts ever higher scores until the server stops answering.
void PostScores(int port, const std::string& player, Ledger& ledger) {
  auto client = Client(port);
  json signin = {{"deviceKey", "kill-test-device-" + player}, {"displayName", player}};
  auto r = client->Post("/v1/gameservices/signin", signin.dump(), "application/json");
  if (!r || r->status != 200) return;
  httplib::Headers auth = {{"Authorization", "Bearer " + json::parse(r->body)["token"].get<std::string>()}};
  for (;;) {
    int64_t score;
    {
      std::lock_guard lock(ledger.mutex);
      score = ++ledger.highestSent[player];
    }
    auto posted = client->Post("/v1/leaderboards/durable/scores", auth,
                               json{{"score", score}, {"gameSeconds", 86400}}.dump(), "application/json");
    if (!posted || posted->status != 200) return;
    std::lock_guard lock(ledger.mutex);
    ledger.bestAcked[player] = std::max(ledger.bestAcked[player], score);
    ++ledger.scoreAcks;
    ledger.changed.notify_all();
  }
}

std::string IntegrityCheck(const std::filesystem::path& db) {
  sqlite3* handle = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    result.clear();
    sqlite3_exec(
        handle, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] ? values[0] : "null";
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(handle);
  return result;
}

void ExpectEveryAcknowledgedWrite(const std::filesystem::path& db, Ledger& ledger) {
  EXPECT_EQ(IntegrityCheck(db), "ok");
  auto store = SqliteStore::Open(db.string());
  ASSERT_TRUE(store.ok()) << store.status().message;
  std::lock_guard lock(ledger.mutex);
  for (const std::string& name : ledger.accounts) {
    auto found = store.value()->FindAccount(kDefaultTitleId, name);
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value().has_value()) << "acknowledged account " << name << " is gone";
  }
  auto board = store.value()->TopScores("durable", 100);
  ASSERT_TRUE(board.ok());
  std::map<std::string, int64_t> stored;
  for (const BoardEntry& e : board.value()) stored[e.displayName] = e.score;
  for (const auto& [player, best] : ledger.bestAcked) {
    EXPECT_GE(stored[player], best) << player << ": an acknowledged score is gone";
    EXPECT_LE(stored[player], ledger.highestSent[player]) << player << ": a score nobody sent";
  }
}

TEST(ServerKillTest, EveryAcknowledgedWriteSurvivesSigkillAndTheDatabaseStaysWhole) {
  server::SetLogQuiet(true);
  const char* seedText = std::getenv("SORTSMASH_KILL_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20240611u;
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (SORTSMASH_KILL_SEED repeats a run)");
  auto dir = std::filesystem::temp_directory_path() / ("sortsmash-kill-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto db = dir / "kill.db";
  Ledger ledger;

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int port = 0;
    auto server = StartOn(db, port);
    ASSERT_GT(port, 0) << Output(*server);
    // The kill comes after a random number of acknowledgements, with more writes in flight.
    const int registrations = std::uniform_int_distribution<int>(1, 4)(random);
    const int scores = std::uniform_int_distribution<int>(10, 120)(random);
    int registeredBefore, scoredBefore;
    {
      std::lock_guard lock(ledger.mutex);
      registeredBefore = ledger.registrationAcks;
      scoredBefore = ledger.scoreAcks;
    }
    std::vector<std::thread> clients;
    for (int t = 0; t < 2; ++t)
      clients.emplace_back(Register, port, "k" + std::to_string(round) + "t" + std::to_string(t),
                           std::ref(ledger));
    for (int t = 0; t < 3; ++t)
      clients.emplace_back(PostScores, port, "Keeper" + std::to_string(t), std::ref(ledger));
    {
      std::unique_lock lock(ledger.mutex);
      bool reached = ledger.changed.wait_for(lock, std::chrono::seconds(60), [&] {
        return ledger.registrationAcks - registeredBefore >= registrations &&
               ledger.scoreAcks - scoredBefore >= scores;
      });
      EXPECT_TRUE(reached) << "the server stopped acknowledging writes";
    }
    server->Signal(SIGKILL);
    EXPECT_EQ(server->Wait(10s), 128 + SIGKILL);
    for (auto& c : clients) c.join();
    ExpectEveryAcknowledgedWrite(db, ledger);
  }

  // Started once more on the killed database, it serves what it acknowledged and stops cleanly.
  int port = 0;
  auto server = StartOn(db, port);
  ASSERT_GT(port, 0) << Output(*server);
  auto client = Client(port);
  auto board = client->Get("/v1/leaderboards/durable?limit=100");
  ASSERT_TRUE(board && board->status == 200);
  const json entries = json::parse(board->body)["entries"];  // kept: the loop must not walk a temporary
  for (const json& e : entries)
    EXPECT_GE(e["score"].get<int64_t>(), ledger.bestAcked[e["displayName"].get<std::string>()]);
  const std::string first = ledger.accounts.front();
  json login = {{"titleId", kDefaultTitleId}, {"username", first}, {"password", "secret-" + first}};
  auto loggedIn = client->Post("/v1/accounts/login", login.dump(), "application/json");
  EXPECT_TRUE(loggedIn && loggedIn->status == 200) << "an account from the first round logs in";
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(20s), 0) << Output(*server);
  EXPECT_EQ(IntegrityCheck(db), "ok");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server_app_test

// Every write the server acknowledged survives a SIGKILL: a real sortsmash-server process on free
// ports takes registrations and score posts from several clients and is killed at a moment picked
// by a seeded random generator, then started again on the same database, a few times over. After
// each kill the database passes SQLite's integrity check and holds every acknowledged account and
// every acknowledged best score.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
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
#include "server/store/server_log.h"
#include "server/store/sqlite_store.h"

// Drives a child server through four rounds of start, concurrent load, SIGKILL and a look into the
// database, then through a last start that ends with SIGTERM. Client threads note what they send
// and what gets acknowledged in one Ledger, and the test thread sleeps on its condition variable
// until enough acknowledgements have come in. Clients end when a request fails, so the kill must
// precede their joins, and the joins must precede the comparison with the database. The ledger
// outlives the rounds, so each check covers earlier rounds too.
extern char** environ;

namespace server {
namespace {

using nlohmann::json;

// A UDP port nobody holds right now, for the room service the server also starts.
int FreeUdpPort() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  // The port stays zero, which makes bind pick a free one; getsockname then reads back which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// sortsmash-server as a child process. Its output is read on a thread of ours until it ends, and
// the HTTP port is taken from its "HTTP service listening on" line.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& db) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> args = {SORTSMASH_SERVER_BINARY,
                                     "--http-host",
                                     "127.0.0.1",
                                     "--http-port",
                                     "0",
                                     "--rooms-bind",
                                     "127.0.0.1",
                                     "--rooms-port",
                                     std::to_string(FreeUdpPort()),
                                     "--db",
                                     db.string()};
    // The pointers lead into the strings of args, which must stay alive and unchanged until
    // posix_spawn returns. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams go into the pipe. The parent closes its own write end after the spawn,
    // because read reports the end only when no writer is left; an open copy here would keep the
    // reader thread waiting for ever.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::promise<int> port;
    std::future<int> ported = port.get_future();
    // The reader keeps draining the pipe after it has found the port, so a talkative server never
    // blocks on a full pipe.
    reader_ = std::thread([fd = out[0], port = std::move(port), this]() mutable {
      std::string text;
      bool told = false;
      char chunk[4096];
      for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<size_t>(n));
        const std::string mark = "HTTP service listening on 127.0.0.1:";
        // The whole text is searched because a read can end in the middle of a line. Waiting for
        // the comma proves that all digits are in: with "80" read and "81," still to come, stoi
        // would give 80 instead of 8081.
        if (size_t at = text.find(mark);
            !told && at != std::string::npos && text.find(',', at) != std::string::npos) {
          port.set_value(std::stoi(text.substr(at + mark.size())));
          told = true;
        }
      }
      // A child that ends without naming a port still fulfils the promise, so the constructor gets
      // -1 at once instead of waiting out its 30 seconds.
      if (!told) port.set_value(-1);
      ::close(fd);
      std::lock_guard lock(outputMutex_);
      output_ = text;
    });
    if (ported.wait_for(std::chrono::seconds(30)) == std::future_status::ready) port_ = ported.get();
  }
  ~ServerProcess() {
    // The kill comes first: the reader finishes only when the child's end of the pipe closes, so
    // joining it while the child runs would hang.
    Kill(SIGKILL);
    if (reader_.joinable()) reader_.join();
  }
  int port() const { return port_; }
  // Returns only after the child is gone and its exit status is stored. Clearing pid_ turns later
  // calls, such as the destructor's, into no-ops.
  void Kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    ::waitpid(pid_, &exitStatus_, 0);
    pid_ = -1;
  }
  int exitStatus() const { return exitStatus_; }
  std::string output() {
    // output_ is filled only when the pipe ends, so this blocks for as long as the child runs.
    if (reader_.joinable()) reader_.join();
    std::lock_guard lock(outputMutex_);
    return output_;
  }

 private:
  pid_t pid_ = -1;
  int port_ = -1;
  int exitStatus_ = 0;
  std::thread reader_;
  std::mutex outputMutex_;
  std::string output_;
};

// What the server said it stored, and what it was asked to store.
struct Ledger {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> accounts;         // acknowledged registrations
  std::map<std::string, int64_t> bestAcked;  // per display name, the highest acknowledged score
  // Raised before a score is posted, so it also covers scores whose answer never came.
  std::map<std::string, int64_t> highestSent;
  // Totals over all rounds; a round subtracts the values it found at its start.
  int registrationAcks = 0, scoreAcks = 0;
};

std::unique_ptr<httplib::Client> Client(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  // The timeouts bound how long a client can hang on a killed server, and so how long its join can
  // take.
  client->set_connection_timeout(5, 0);
  client->set_read_timeout(10, 0);
  return client;
}

// Registers accounts until the server stops answering.
void Register(int port, const std::string& prefix, Ledger& ledger) {
  auto client = Client(port);
  for (int i = 0;; ++i) {
    // Round and thread are in the prefix, so names do not repeat: the second thread of the first
    // round starts with "k0t1n0".
    std::string name = prefix + "n" + std::to_string(i);
    json body = {{"titleId", kDefaultTitleId},
                 {"username", name},
                 {"password", "secret-" + name},
                 {"email", name + "@kill.example"}};
    auto r = client->Post("/v1/accounts/register", body.dump(), "application/json");
    // An account whose answer was lost may or may not be stored, so it stays out of the ledger and
    // nothing is expected of it.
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
  // The device key depends on the player alone, so each round signs in with the same key and name
  // and the scores go on from the round before.
  json signin = {{"deviceKey", "kill-test-device-" + player}, {"displayName", player}};
  auto r = client->Post("/v1/gameservices/signin", signin.dump(), "application/json");
  if (!r || r->status != 200) return;
  httplib::Headers auth = {{"Authorization", "Bearer " + json::parse(r->body)["token"].get<std::string>()}};
  for (;;) {
    int64_t score;
    {
      std::lock_guard lock(ledger.mutex);
      // Never taken back when the post fails. If 41 is sent and the kill swallows its answer,
      // bestAcked stays 40, highestSent is 41 and the next round starts at 42.
      score = ++ledger.highestSent[player];
    }
    auto posted = client->Post("/v1/leaderboards/durable/scores", auth, json{{"score", score}}.dump(),
                               "application/json");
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
  // The limit is far above the three players who post, so none is cut off.
  auto board = store.value()->TopScores("durable", 100);
  ASSERT_TRUE(board.ok());
  std::map<std::string, int64_t> stored;
  for (const BoardEntry& e : board.value()) stored[e.displayName] = e.score;
  for (const auto& [player, best] : ledger.bestAcked) {
    // A player missing from the board reads as 0 here and fails, since acknowledged scores start
    // at 1. The stored score may exceed the acknowledged one: with 40 acknowledged and 41 sent,
    // both 40 and 41 pass.
    EXPECT_GE(stored[player], best) << player << ": an acknowledged score is gone";
    EXPECT_LE(stored[player], ledger.highestSent[player]) << player << ": a score nobody sent";
  }
}

TEST(ServerKillTest, EveryAcknowledgedWriteSurvivesSigkillAndTheDatabaseStaysWhole) {
  SetLogQuiet(true);
  const char* seedText = std::getenv("SORTSMASH_KILL_SEED");
  // The seed repeats the thresholds below; which writes are in flight at the kill still depends on
  // thread timing.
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
    ServerProcess server(db);
    ASSERT_GT(server.port(), 0) << server.output();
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
      clients.emplace_back(Register, server.port(), "k" + std::to_string(round) + "t" + std::to_string(t),
                           std::ref(ledger));
    for (int t = 0; t < 3; ++t)
      clients.emplace_back(PostScores, server.port(), "Keeper" + std::to_string(t), std::ref(ledger));
    {
      std::unique_lock lock(ledger.mutex);
      // Waiting releases the mutex so that clients can record their answers, and the block ends
      // before the kill because they need it again to finish. A timeout is only an EXPECT: leaving
      // the test here would destroy threads that are not joined, which terminates the process.
      bool reached = ledger.changed.wait_for(lock, std::chrono::seconds(60), [&] {
        return ledger.registrationAcks - registeredBefore >= registrations &&
               ledger.scoreAcks - scoredBefore >= scores;
      });
      EXPECT_TRUE(reached) << "the server stopped acknowledging writes";
    }
    server.Kill(SIGKILL);
    for (auto& c : clients) c.join();
    ExpectEveryAcknowledgedWrite(db, ledger);
  }

  // Started once more on the killed database, it serves what it acknowledged and stops cleanly.
  ServerProcess server(db);
  ASSERT_GT(server.port(), 0) << server.output();
  auto client = Client(server.port());
  auto board = client->Get("/v1/leaderboards/durable?limit=100");
  ASSERT_TRUE(board && board->status == 200);
  for (const json& e : json::parse(board->body)["entries"])
    EXPECT_GE(e["score"].get<int64_t>(), ledger.bestAcked[e["displayName"].get<std::string>()]);
  // The oldest account has been through all four kills.
  const std::string first = ledger.accounts.front();
  json login = {{"titleId", kDefaultTitleId}, {"username", first}, {"password", "secret-" + first}};
  auto loggedIn = client->Post("/v1/accounts/login", login.dump(), "application/json");
  EXPECT_TRUE(loggedIn && loggedIn->status == 200) << "an account from the first round logs in";
  // SIGTERM can be handled, unlike SIGKILL, so the server gets to end by itself. WIFEXITED then
  // tells a normal exit from a death by the signal.
  server.Kill(SIGTERM);
  EXPECT_TRUE(WIFEXITED(server.exitStatus()) && WEXITSTATUS(server.exitStatus()) == 0) << server.output();
  EXPECT_EQ(IntegrityCheck(db), "ok");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server

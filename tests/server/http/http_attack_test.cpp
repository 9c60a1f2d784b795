// The HTTP service under the attacks that used to stall it: idle and silent connections, slow and
// endless headers, many connections from one address, a flood of logins and a crowd guessing one
// password. In every case /healthz and a leaderboard read are answered while the attackers'
// connections are still held, memory stays within what the limits allow, and no more passwords
// are checked for one name than its limit. Nothing here is timed: the hash workers are held on
// purpose so that logins are seen waiting, and the answers are checked once they are let through.
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "base/secret_text.h"
#include "server/accounts/hash_worker_pool.h"
#include "server/accounts/password_hasher.h"
#include "server/http/raw_connection.h"
#include "server/http/service_probes.h"
#include "server/store/sqlite_store.h"
#include "server/test_http_server.h"

namespace server {
namespace {

using testing::Eventually;
using testing::HashGate;
using testing::MetricValue;
using testing::RawConnection;
using testing::StatusOf;
using testing::TestHttpServer;
using Connections = std::vector<RawConnection>;

constexpr int kPerAddress = 100;  // the cap the tests run with; attackers spread over addresses

// The `index`th client of a group, `perAddress` to one 127.0.<group>.x address.
std::string Source(int group, int index, int perAddress = kPerAddress) {
  return "127.0." + std::to_string(group) + "." + std::to_string(1 + index / perAddress);
}

Connections Open(int port, int count, int group, int perAddress = kPerAddress) {
  Connections out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    out.emplace_back(port, Source(group, i, perAddress));
    EXPECT_TRUE(out.back().ok()) << "connection " << i << " of group " << group;
  }
  return out;
}

std::string Get(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: test\r\n\r\n";
}

std::string LoginRequest(const std::string& user, const std::string& password) {
  std::string body = R"({"titleId":"SORTSMASH","username":")" + user + R"(","password":")" + password + "\"}";
  return "POST /v1/accounts/login HTTP/1.1\r\nHost: test\r\nContent-Type: "
         "application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

Connections IdleKeepAlive(int port, int count, int group) {
  Connections out = Open(port, count, group);
  for (auto& c : out) c.Send(Get("/healthz"));
  for (auto& c : out) EXPECT_EQ(StatusOf(c.ReadAnswer()), 200);
  return out;
}

Connections SlowHeaders(int port, int count, int group) {
  Connections out = Open(port, count, group);
  for (auto& c : out)
    c.Send("GET /healthz HTTP/1.1\r\nHost: test\r\nX-Slow-1: one line now, the next later\r\n");
  return out;
}

// Each sends a request line and then a million header lines (13 MB) for as long as the server reads.
Connections HeaderFlood(int port, int count, int group) {
  std::string chunk;
  while (chunk.size() < 64 * 1024) chunk += "X-Flood: aa\r\n";
  const size_t lines = 1'000'000, perChunk = chunk.size() / 13;
  Connections out = Open(port, count, group);
  for (auto& c : out) {
    bool taking = c.Send("GET /healthz HTTP/1.1\r\nHost: test\r\n");
    for (size_t sent = 0; taking && sent < lines; sent += perChunk) taking = c.Send(chunk);
  }
  return out;
}

// Logins for accounts flood0..floodN, 15 from each address (the address limit counts 20).
Connections LoginFlood(int port, int count, int group) {
  Connections out = Open(port, count, group, 15);
  for (int i = 0; i < count; ++i) out[i].Send(LoginRequest("flood" + std::to_string(i), "secret-1"));
  return out;
}

void CreateFloodAccounts(const std::filesystem::path& db, int count) {
  auto store = SqliteStore::Open(db.string());
  ASSERT_TRUE(store.ok());
  std::string hash = *PasswordHasher(HashParams::ForTestsOnly()).Hash("secret-1");
  for (int i = 0; i < count; ++i) {
    std::string name = "flood" + std::to_string(i);
    ASSERT_TRUE(
        store.value()
            ->CreateAccount({base::RandomHex(8), kDefaultTitleId, name, name + "@x.example", hash, 0, "", ""})
            .ok());
  }
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

bool AllHeldQuietly(const Connections& connections) {
  for (const auto& c : connections)
    if (!c.HeldQuietly()) return false;
  return true;
}

class HttpAttackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::RaiseOpenFileLimit() < 16384)
      GTEST_SKIP() << "these attacks need 16384 open files (ulimit -Hn)";
    server.configure = [](HttpServerOptions& o) {
      o.limits.idleTimeout = std::chrono::seconds(120);  // held for the whole test
      o.limits.headerTimeout = std::chrono::seconds(120);
      o.limits.maxConnectionsPerAddress = kPerAddress;
      o.hashThreads = 2;
      o.httpThreads = 2;
    };
  }
  void Start() { server.Start(); }
  int port() { return server.server().port(); }
  std::string Metrics() { return server.Get("/metrics").text; }
  // The answers the attacks used to hold up, asked from an address of its own.
  void ExpectServiceAnswers(const std::string& during) {
    EXPECT_EQ(server.Get("/healthz").status, 200) << during;
    EXPECT_EQ(server.Get("/v1/leaderboards/weekly").status, 200) << during;
  }
  TestHttpServer server;
};

struct Attack {
  const char* name;
  std::function<Connections(int port)> start;
  // After the service answered: what must hold for the attackers' connections and the counters.
  std::function<void(Connections&, const std::string& metrics)> check;
};

TEST_F(HttpAttackTest, TheServiceAnswersWhileEachAttackHoldsItsConnections) {
  const std::vector<Attack> attacks = {
      {"2,000 idle keep-alive connections", [](int port) { return IdleKeepAlive(port, 2000, 1); },
       [](Connections& held, const std::string&) { EXPECT_TRUE(AllHeldQuietly(held)); }},
      {"2,000 connections that never send", [](int port) { return Open(port, 2000, 2); },
       [](Connections& held, const std::string&) { EXPECT_TRUE(AllHeldQuietly(held)); }},
      {"50 connections sending their header slowly", [](int port) { return SlowHeaders(port, 50, 3); },
       [](Connections& held, const std::string&) { EXPECT_TRUE(AllHeldQuietly(held)); }},
      {"10 connections sending a million headers each", [](int port) { return HeaderFlood(port, 10, 4); },
       [](Connections& flood, const std::string& metrics) {
         for (auto& c : flood) {
           EXPECT_TRUE(c.ClosedWithin(10000));
           std::string answer = c.ReadAnswer(0);
           if (!answer.empty()) {
             EXPECT_EQ(StatusOf(answer), 431);  // unless the reset overtook it
           }
         }
         EXPECT_EQ(MetricValue(metrics, "sortsmash_http_rejected_total{reason=\"header_too_large\"}"), 10);
       }},
      {"150 connections from one address", [](int port) { return Open(port, 150, 5, 150); },
       [](Connections& all, const std::string& metrics) {
         for (int i = 0; i < 150; ++i)
           EXPECT_EQ(i < kPerAddress ? all[i].HeldQuietly() : all[i].ClosedWithin(10000), true) << i;
         EXPECT_EQ(MetricValue(metrics, "sortsmash_http_connections_refused_total{reason=\"per_address\"}"),
                   50);
       }},
  };
  for (const Attack& attack : attacks) {
    SCOPED_TRACE(attack.name);
    Start();  // a fresh server for each
    Connections held = attack.start(port());
    ExpectServiceAnswers(attack.name);
    attack.check(held, Metrics());
  }
}

TEST_F(HttpAttackTest, ThreeThousandLoginsWaitingForHashWorkersHoldNoThread) {
  CreateFloodAccounts(server.dir() / "accounts.db", 3000);
  Start();
  HashGate gate(server.server().hashWorkers());
  Connections logins = LoginFlood(port(), 3000, 10);
  ASSERT_TRUE(Eventually([&] { return server.server().hashWorkers().queued() == 3000; }))
      << server.server().hashWorkers().queued() << " logins queued";
  ExpectServiceAnswers("while 3,000 logins wait for a hash worker");
  EXPECT_TRUE(AllHeldQuietly(logins));
  gate.Open();
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(StatusOf(logins[i].ReadAnswer()), 200) << i;
}

TEST_F(HttpAttackTest, TwoHundredWrongPasswordsAtOnceForOneNameCheckAtMostFive) {
  Start();
  ASSERT_EQ(server.Register("Target", "secret-1", "target@example.com").status, 200);
  auto series = [&](const std::string& name) { return MetricValue(Metrics(), name); };
  const std::string refused = "sortsmash_http_requests_total{route=\"/v1/accounts/login\",status=\"429\"}";
  HashGate gate(server.server().hashWorkers());
  Connections guesses = Open(port(), 200, 11);
  for (int i = 0; i < 200; ++i) guesses[i].Send(LoginRequest("Target", "guess-" + std::to_string(i)));
  // Five are checked; the others wait for those five to end, as any of them could succeed.
  ASSERT_TRUE(Eventually([&] { return series("sortsmash_logins_waiting") == 195; }))
      << series("sortsmash_logins_waiting") << " waiting";
  EXPECT_EQ(server.server().hashWorkers().queued(), 5u);
  EXPECT_EQ(series(refused), -1) << "none refused yet";
  gate.Open();
  std::map<int, int> statuses;
  for (auto& c : guesses) ++statuses[StatusOf(c.ReadAnswer())];
  EXPECT_EQ(statuses, (std::map<int, int>{{401, 5}, {429, 195}}));
  EXPECT_EQ(series("sortsmash_password_checks_total"), 5);
  EXPECT_EQ(server.Login("Target", "secret-1").status, 429) << "the right password waits like the rest";
}

TEST_F(HttpAttackTest, RightPasswordsFromOneAddressBeyondItsLimitWaitInsteadOfBeingRefused) {
  CreateFloodAccounts(server.dir() / "accounts.db", 60);
  Start();
  HashGate gate(server.server().hashWorkers());
  Connections logins = Open(port(), 60, 12);  // one address: the 20 it may have checked at once, and more
  for (int i = 0; i < 60; ++i) logins[i].Send(LoginRequest("flood" + std::to_string(i), "secret-1"));
  ASSERT_TRUE(Eventually([&] { return MetricValue(Metrics(), "sortsmash_logins_waiting") == 40; }));
  EXPECT_EQ(server.server().hashWorkers().queued(), 20u);
  gate.Open();
  for (int i = 0; i < 60; ++i) EXPECT_EQ(StatusOf(logins[i].ReadAnswer()), 200) << i;
}

TEST_F(HttpAttackTest, EverythingAtOnceStaysAnsweredAndWithinItsMemory) {
  CreateFloodAccounts(server.dir() / "accounts.db", 3000);
  Start();
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak below is this test's own
  long before = StatusKb("VmRSS:");
  HashGate gate(server.server().hashWorkers());
  Connections idle = IdleKeepAlive(port(), 2000, 1);
  Connections silent = Open(port(), 2000, 2);
  Connections flood = HeaderFlood(port(), 10, 4);
  Connections logins = LoginFlood(port(), 3000, 10);
  ASSERT_TRUE(Eventually([&] { return server.server().hashWorkers().queued() == 3000; }));
  Connections slow = SlowHeaders(port(), 50, 3);
  ExpectServiceAnswers("with every attack running");
  for (const Connections* held : {&idle, &silent, &slow, &logins}) EXPECT_TRUE(AllHeldQuietly(*held));
  long peakKb = StatusKb("VmHWM:");
  // Beyond what the hash workers hold while they hash, everything above fits in 100 MB.
  const HttpServerOptions& o = server.server().options();
  long allowedKb = 100 * 1024 + static_cast<long>(o.hashThreads * o.hashParams.memLimitBytes / 1024);
  EXPECT_LT(peakKb - before, allowedKb) << "resident " << before << " KiB before, peak " << peakKb << " KiB";
  gate.Open();
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(StatusOf(logins[i].ReadAnswer()), 200) << i;
}

}  // namespace
}  // namespace server

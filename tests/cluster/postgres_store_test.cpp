// The PostgreSQL store on a real server: schema versioning, processes migrating at once, and the
// same unique-name and leaderboard rules as the SQLite store, side by side with it.
#include <libpq-fe.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "server/log/server_log.h"
#include "server/store/open_store.h"
#include "server/store/postgres_store.h"
#include "test_services.h"

namespace cluster_test {
namespace {

using server::Store;

std::string Scalar(const std::string& url, const char* sql) {
  PGconn* conn = PQconnectdb(url.c_str());
  PGresult* r = PQexec(conn, sql);
  std::string value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  PQfinish(conn);
  return value;
}

class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server::SetLogQuiet(true);
    std::string why;
    postgres_ = PostgresServer::Shared(why);
    if (!postgres_) GTEST_SKIP() << why;
  }
  PostgresServer* postgres_ = nullptr;
};

TEST_F(PostgresStoreTest, NewDatabaseIsMigratedOnceEvenWhenProcessesStartTogether) {
  std::string url = postgres_->CreateDatabase();
  std::vector<std::thread> starters;
  std::atomic<int> opened{0};
  for (int i = 0; i < 4; ++i)
    starters.emplace_back([&] {
      if (server::PostgresStore::Open(url).ok()) ++opened;
    });
  for (auto& t : starters) t.join();
  EXPECT_EQ(opened, 4);
  EXPECT_EQ(Scalar(url, "SELECT version FROM schema_version"),
            std::to_string(server::PostgresStore::kSchemaVersion));
  EXPECT_EQ(Scalar(url, "SELECT COUNT(*) FROM schema_version"), "1");
}

TEST_F(PostgresStoreTest, RefusesADatabaseFromANewerServer) {
  std::string url = postgres_->CreateDatabase();
  ASSERT_TRUE(server::PostgresStore::Open(url).ok());
  Scalar(url, "UPDATE schema_version SET version = 99 RETURNING version");
  auto store = server::PostgresStore::Open(url);
  ASSERT_FALSE(store.ok());
  EXPECT_NE(store.status().message.find("99"), std::string::npos);
}

TEST_F(PostgresStoreTest, AnUnreachableDatabaseIsReportedWithoutItsPassword) {
  auto store = server::OpenStore("postgresql://sortsmash:hunter2@127.0.0.1:1/none");
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.status().code, base::StatusCode::Unavailable);
  EXPECT_EQ(store.status().message.find("hunter2"), std::string::npos) << store.status().message;
}

// The rules both backends keep, run on each.
class BothStores : public PostgresStoreTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::unique_ptr<Store> Open() {
    std::string address;
    if (std::string(GetParam()) == "sqlite") {
      dir_ = MakeTempDir("sortsmash-store");
      address = dir_ + "/store.db";
    } else {
      address = postgres_->CreateDatabase();
    }
    auto store = server::OpenStore(address);
    EXPECT_TRUE(store.ok()) << store.status().message;
    return store.ok() ? std::move(store.value()) : nullptr;
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_P(BothStores, UniqueConflictsNameTheirField) {
  auto store = Open();
  ASSERT_TRUE(store);
  Store& s = *store;
  ASSERT_TRUE(s.CreateAccount({"p1", "t", "Name", "a@b.co", "h", 0, "gs1", ""}).ok());
  struct Case {
    server::NewAccount account;
    base::StatusCode code;
    std::string field;
  };
  const Case cases[] = {
      {{"p2", "t", "name", "x@b.co", "h", 0, "", ""},
       base::StatusCode::AlreadyExists,
       server::kConflictUsername},
      {{"p3", "t", "Other", "A@B.CO", "h", 0, "", ""},
       base::StatusCode::AlreadyExists,
       server::kConflictEmail},
      {{"p5", "t", "Third", "c@b.co", "", 0, "gs1", "k"},
       base::StatusCode::AlreadyExists,
       server::kConflictGameServices},
      {{"p4", "other-title", "Name", "a@b.co", "h", 0, "", ""}, base::StatusCode::Ok, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account.playerId);
    base::Status status = s.CreateAccount(c.account);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(status.apiCode, c.field);
  }
  EXPECT_EQ(s.CountAccounts().value(), 2);
  auto found = s.FindAccount("t", "NAME");
  ASSERT_TRUE(found.ok() && found.value());
  EXPECT_EQ(found.value()->playerId, "p1");
  EXPECT_EQ(found.value()->username, "Name");
}

TEST_P(BothStores, BestScoresRankAndSessionsExpire) {
  auto store = Open();
  ASSERT_TRUE(store);
  Store& s = *store;
  ASSERT_TRUE(s.SignInDevice("k1", "p1", "Ann", 0).ok());
  ASSERT_TRUE(s.SignInDevice("k2", "p2", "Bob", 0).ok());
  EXPECT_EQ(s.SignInDevice("k1", "ignored", "Anna", 1).value().playerId, "p1") << "one player per device";
  EXPECT_TRUE(s.SubmitScore("b", "p1", 50, 1).value().isNewBest);
  EXPECT_TRUE(s.SubmitScore("b", "p2", 50, 2).value().isNewBest);
  EXPECT_FALSE(s.SubmitScore("b", "p1", 50, 3).value().isNewBest) << "a tie is not a new best";
  EXPECT_EQ(s.SubmitScore("b", "p2", 10, 4).value().best, 50);
  auto top = s.TopScores("b", 10).value();
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].displayName, "Anna") << "equal scores rank by who reached them first";
  EXPECT_EQ(top[1].displayName, "Bob");

  ASSERT_TRUE(s.CreateSession("t1", "p1", server::SessionKind::GameServices, 100, "p1").ok());
  EXPECT_TRUE(s.FindSession("t1", 99).value().has_value());
  EXPECT_FALSE(s.FindSession("t1", 100).value().has_value());
  EXPECT_EQ(s.CountActiveSessions(100).value(), 0);
}

TEST_P(BothStores, SessionsEndByTokenOrByDeviceAndTokensAreSpentOnce) {
  auto store = Open();
  ASSERT_TRUE(store);
  Store& s = *store;
  ASSERT_TRUE(s.CreateSession("score-1", "gs1", server::SessionKind::GameServices, 100, "gs1").ok());
  ASSERT_TRUE(s.CreateSession("ticket-1", "acct1", server::SessionKind::Account, 100, "gs1").ok());
  ASSERT_TRUE(s.CreateSession("score-2", "gs2", server::SessionKind::GameServices, 100, "gs2").ok());
  ASSERT_TRUE(s.CreateSession("plain", "acct3", server::SessionKind::Account, 100, "").ok());
  EXPECT_EQ(s.FindSession("ticket-1", 0).value()->deviceId, "gs1");

  EXPECT_EQ(s.EndSessions("ticket-1", "gs1").value().size(), 2u) << "the ticket and its device's score token";
  EXPECT_FALSE(s.FindSession("score-1", 0).value().has_value());
  EXPECT_TRUE(s.FindSession("score-2", 0).value().has_value()) << "another device's";
  EXPECT_EQ(s.EndSessions("plain", "").value().size(), 1u) << "no device: only itself";
  EXPECT_TRUE(s.FindSession("score-2", 0).value().has_value()) << "an empty device matches no other";

  EXPECT_TRUE(s.SpendToken("once", 100).value());
  EXPECT_FALSE(s.SpendToken("once", 100).value());
  EXPECT_TRUE(s.SpendToken("twice", 100).value());
}

TEST_P(BothStores, OldScoreHistoryGoesAndTheBestScoresStay) {
  auto store = Open();
  ASSERT_TRUE(store);
  Store& s = *store;
  ASSERT_TRUE(s.SignInDevice("k1", "p1", "Ann", 0).ok());
  ASSERT_TRUE(s.SignInDevice("k2", "p2", "Bob", 0).ok());
  // Each new best is a row of history. Day 1: Ann climbs 20, 30, 90; Bob reaches 40. Day 10: Bob
  // beats his 40 with 50.
  for (auto [player, score, at] : {std::tuple{"p1", 20, 86400},
                                   {"p1", 30, 86401},
                                   {"p1", 90, 86402},
                                   {"p2", 40, 86403},
                                   {"p2", 50, 10 * 86400}})
    ASSERT_TRUE(s.SubmitScore("b", player, score, at).value().isNewBest);
  // Everything before day 5 that is no best score goes: Ann's 20 and 30, Bob's 40. Ann's 90 of day 1
  // stays, as the row of her best.
  EXPECT_EQ(s.PruneScoreHistory(5 * 86400).value(), 3);
  EXPECT_EQ(s.PruneScoreHistory(5 * 86400).value(), 0) << "a second pass finds nothing more";
  auto top = s.TopScores("b", 10).value();
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].score, 90);
  EXPECT_EQ(top[1].score, 50);
  EXPECT_FALSE(s.SubmitScore("b", "p1", 90, 11 * 86400).value().isNewBest) << "the best is still known";
}

INSTANTIATE_TEST_SUITE_P(Backends, BothStores, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(PostgresStoreTest, ConcurrentScoresFromTwoProcessesKeepTheBest) {
  std::string url = postgres_->CreateDatabase();
  auto a = server::PostgresStore::Open(url);
  auto b = server::PostgresStore::Open(url);
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_TRUE(a.value()->SignInDevice("k", "p", "Ann", 0).ok());
  std::vector<std::thread> posters;
  for (int i = 0; i < 8; ++i)
    posters.emplace_back([&, i] {
      Store& s = i % 2 ? static_cast<Store&>(*a.value()) : static_cast<Store&>(*b.value());
      for (int n = 0; n < 10; ++n) EXPECT_TRUE(s.SubmitScore("b", "p", i * 10 + n, n).ok());
    });
  for (auto& t : posters) t.join();
  auto top = a.value()->TopScores("b", 10).value();
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].score, 79);
}

}  // namespace
}  // namespace cluster_test

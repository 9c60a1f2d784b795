/*
 * Opens SqliteStore on temporary files or in memory and checks what opening does to a database and
 * which accounts it refuses. Where the file must be prepared or judged independently of the store,
 * the tests use a raw SQLite connection of their own. The log settings are shared by the whole
 * process, so the test that collects warnings takes its sink out again at the end.
 */
#include <sqlite3.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "server/log/server_log.h"
#include "server/store/sqlite_store.h"

namespace server {
namespace {

std::filesystem::path TempDb(const char* name) {
  auto path =
      std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".db");
  // The log and shared-memory files go too, because a stale log beside a new database could
  // confuse SQLite.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  return path;
}

int UserVersion(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
  int v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return v;
}

TEST(SqliteStoreTest, NewDatabaseIsMigratedToTheCurrentSchemaInWalMode) {
  auto path = TempDb("store-new");
  {
    // The inner scope closes the store before the file is examined. WAL mode is kept in the file
    // itself, so the new connection below still reports it.
    auto store = SqliteStore::Open(path.string());
    ASSERT_TRUE(store.ok()) << store.status().message;
  }
  EXPECT_EQ(UserVersion(path), SqliteStore::kSchemaVersion);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(SqliteStoreTest, RefusesADatabaseFromANewerServer) {
  auto path = TempDb("store-newer");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  SetLogQuiet(true);
  auto store = SqliteStore::Open(path.string());
  ASSERT_FALSE(store.ok());
  EXPECT_NE(store.status().message.find("99"), std::string::npos);
}

TEST(SqliteStoreTest, UniqueConflictsNameTheirField) {
  auto store = SqliteStore::Open(":memory:");
  ASSERT_TRUE(store.ok());
  Store& s = *store.value();
  ASSERT_TRUE(s.CreateAccount({"p1", "t", "Name", "a@b.co", "h", 0, "", ""}).ok());
  // Each refused account has one cause: p2 repeats only the name and p3 only the email, both in
  // different case, so the comparison must ignore case.
  base::Status name = s.CreateAccount({"p2", "t", "name", "x@b.co", "h", 0, "", ""});
  EXPECT_EQ(name.code, base::StatusCode::AlreadyExists);
  EXPECT_EQ(name.apiCode, kConflictUsername);
  base::Status email = s.CreateAccount({"p3", "t", "Other", "A@B.CO", "h", 0, "", ""});
  EXPECT_EQ(email.apiCode, kConflictEmail);
  EXPECT_TRUE(s.CreateAccount({"p4", "other-title", "Name", "a@b.co", "h", 0, "", ""}).ok())
      << "titles are separate";
  // Of the four attempts p1 and p4 were stored.
  EXPECT_EQ(s.CountAccounts().value(), 2);
}

TEST(SqliteStoreTest, ASecondServerOnTheSameFileIsToldSoAndStillWorks) {
  auto path = TempDb("sortsmash-shared");
  std::vector<std::string> warnings;
  SetLogSink([&](base::LogLevel level, std::string_view line) {
    if (level == base::LogLevel::Warning) warnings.emplace_back(line);
  });
  {
    // Both stores must be open at the same time for the warning to appear, so they share this
    // scope and close together at its end.
    auto first = SqliteStore::Open(path.string());
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(warnings.empty()) << "the first opener is alone";
    auto second = SqliteStore::Open(path.string());
    ASSERT_TRUE(second.ok()) << "two servers on one file work; they are only told";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("event=database_shared"), std::string::npos) << warnings[0];
  }
  warnings.clear();
  auto again = SqliteStore::Open(path.string());  // both closed: alone again
  EXPECT_TRUE(again.ok());
  EXPECT_TRUE(warnings.empty());
  // The sink holds a reference to the local warnings vector and must not outlive it.
  SetLogSink({});
}

}  // namespace
}  // namespace server

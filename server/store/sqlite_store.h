// The SQLite store: one database file in WAL mode, its schema versioned in PRAGMA user_version and
// migrated forward when opened, every statement prepared once. Safe to call from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/store/sqlite_statement.h"
#include "server/store/store.h"

struct sqlite3;

namespace server {

class SqliteStore final : public Store {
 public:
  // Opens (creating if needed) and migrates the database; ":memory:" gives a private one.
  static StatusOr<std::unique_ptr<SqliteStore>> Open(const std::string& path);
  ~SqliteStore() override;

  static constexpr int kSchemaVersion = 3;

  Status CreateAccount(const NewAccount& account) override;
  StatusOr<std::optional<AccountRecord>> FindAccount(const std::string& titleId,
                                                     const std::string& username) override;
  StatusOr<std::optional<AccountRecord>> FindAccountByGameServicesPlayer(
      const std::string& titleId, const std::string& gameServicesPlayerId) override;
  Status LinkAccount(const std::string& accountPlayerId, const std::string& gameServicesPlayerId,
                     const std::string& deviceKeyHash, const std::string& email) override;
  StatusOr<PlayerRecord> SignInDevice(const std::string& deviceKeyHash, const std::string& newPlayerId,
                                      const std::string& displayName, int64_t now) override;
  Status ReplaceDeviceKeyHash(const std::string& oldHash, const std::string& newHash) override;
  StatusOr<bool> IsGameServicesPlayer(const std::string& playerId) override;
  StatusOr<std::string> ServerSecret(const std::string& name, const std::string& candidate) override;
  Status CreateSession(const std::string& tokenHash, const std::string& playerId, SessionKind kind,
                       int64_t expiresAt, const std::string& deviceId) override;
  StatusOr<std::optional<SessionRecord>> FindSession(const std::string& tokenHash, int64_t now) override;
  StatusOr<int64_t> EndSessions(const std::string& tokenHash, const std::string& deviceId) override;
  StatusOr<bool> SpendToken(const std::string& tokenHash, int64_t expiresAt) override;
  StatusOr<ScoreResult> SubmitScore(const std::string& boardId, const std::string& playerId, int64_t score,
                                    int64_t now) override;
  StatusOr<std::vector<BoardEntry>> TopScores(const std::string& boardId, int limit) override;
  StatusOr<int64_t> CountAccounts() override;
  StatusOr<int64_t> CountActiveSessions(int64_t now) override;

 private:
  SqliteStore() = default;
  Status Migrate();
  Status PrepareAll();
  Status Exec(const char* sql);
  Status Fail(const char* what, int rc);  // logs the detail, returns a plain Internal
  StatusOr<std::optional<AccountRecord>> ReadAccount(SqliteStatement& query);  // one row or none

  std::mutex mutex_;  // one connection, one request's transaction at a time
  sqlite3* db_ = nullptr;
  SqliteStatement begin_, beginImmediate_, commit_, rollback_;
  SqliteStatement insertAccount_, findAccount_, findAccountByGameServices_, linkAccount_;
  SqliteStatement upsertPlayer_, findPlayer_, replaceDeviceKey_, isPlayer_;
  SqliteStatement insertSecret_, findSecret_;
  SqliteStatement insertSession_, findSession_, purgeSessions_, endSessions_;
  SqliteStatement spendToken_, purgeSpent_;
  SqliteStatement findScore_, insertScoreEvent_, upsertScore_, topScores_;
  SqliteStatement countAccounts_, countSessions_;
};

}  // namespace server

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
  static base::StatusOr<std::unique_ptr<SqliteStore>> Open(const std::string& path);
  ~SqliteStore() override;

  static constexpr int kSchemaVersion = 3;

  base::Status CreateAccount(const NewAccount& account) override;
  base::StatusOr<std::optional<AccountRecord>> FindAccount(const std::string& titleId,
                                                           const std::string& username) override;
  base::StatusOr<std::optional<AccountRecord>> FindAccountByGameServicesPlayer(
      const std::string& titleId, const std::string& gameServicesPlayerId) override;
  base::Status LinkAccount(const std::string& accountPlayerId, const std::string& gameServicesPlayerId,
                           const std::string& deviceKeyHash, const std::string& email) override;
  base::StatusOr<PlayerRecord> SignInDevice(const std::string& deviceKeyHash, const std::string& newPlayerId,
                                            const std::string& displayName, int64_t now) override;
  base::Status ReplaceDeviceKeyHash(const std::string& oldHash, const std::string& newHash) override;
  base::StatusOr<bool> IsGameServicesPlayer(const std::string& playerId) override;
  base::StatusOr<std::string> ServerSecret(const std::string& name, const std::string& candidate) override;
  base::Status CreateSession(const std::string& tokenHash, const std::string& playerId, SessionKind kind,
                             int64_t expiresAt, const std::string& deviceId) override;
  base::StatusOr<std::optional<SessionRecord>> FindSession(const std::string& tokenHash,
                                                           int64_t now) override;
  base::StatusOr<std::vector<EndedSession>> EndSessions(const std::string& tokenHash,
                                                        const std::string& deviceId) override;
  base::StatusOr<bool> SpendToken(const std::string& tokenHash, int64_t expiresAt) override;
  base::StatusOr<ScoreResult> SubmitScore(const std::string& boardId, const std::string& playerId,
                                          int64_t score, int64_t now) override;
  base::StatusOr<std::vector<BoardEntry>> TopScores(const std::string& boardId, int limit) override;
  base::StatusOr<int64_t> CountAccounts() override;
  base::StatusOr<int64_t> CountActiveSessions(int64_t now) override;
  base::StatusOr<int64_t> PruneScoreHistory(int64_t before) override;
  base::Status Ping() override;

 private:
  SqliteStore() = default;
  base::Status Migrate();
  base::Status PrepareAll();
  base::Status Exec(const char* sql);
  base::Status Fail(const char* what, int rc);  // logs the detail, returns a plain Internal
  base::StatusOr<std::optional<AccountRecord>> ReadAccount(SqliteStatement& query);  // one row or none

  std::mutex mutex_;  // one connection, one request's transaction at a time
  sqlite3* db_ = nullptr;
  int inUseFd_ = -1;  // holds a shared flock on the file while the store is open
  void MarkInUse(const std::string& path);
  SqliteStatement begin_, beginImmediate_, commit_, rollback_;
  SqliteStatement insertAccount_, findAccount_, findAccountByGameServices_, linkAccount_;
  SqliteStatement upsertPlayer_, findPlayer_, replaceDeviceKey_, isPlayer_;
  SqliteStatement insertSecret_, findSecret_;
  SqliteStatement insertSession_, findSession_, purgeSessions_, endSessions_;
  SqliteStatement spendToken_, purgeSpent_;
  SqliteStatement findScore_, insertScoreEvent_, upsertScore_, topScores_;
  SqliteStatement countAccounts_, countSessions_, pruneHistory_;
};

}  // namespace server

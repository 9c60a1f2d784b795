// The PostgreSQL store, for several server processes on one database: a small pool of connections
// (each with every statement prepared once), the schema versioned in a schema_version table and
// migrated forward under an advisory lock so that processes starting together migrate once. Every
// query is parameterised; races are settled by unique constraints. Safe to call from any thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/store.h"

struct pg_conn;

namespace server {

class PostgresStore final : public Store {
 public:
  // Connects to postgresql://... (or postgres://...), migrates, and keeps up to poolSize connections.
  static base::StatusOr<std::unique_ptr<PostgresStore>> Open(const std::string& url, size_t poolSize = 8);
  ~PostgresStore() override;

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
  base::StatusOr<std::string> ServerSecret(const std::string& name, const std::string& candidate) override;
  base::StatusOr<int64_t> CountAccounts() override;
  base::StatusOr<int64_t> CountActiveSessions(int64_t now) override;
  base::StatusOr<int64_t> PruneScoreHistory(int64_t before) override;
  base::Status Ping() override;

 private:
  class Lease;
  friend class Lease;

  PostgresStore(std::string url, size_t poolSize) : url_(std::move(url)), poolSize_(poolSize) {}
  base::StatusOr<pg_conn*> Connect();  // a new connection with every statement prepared
  base::Status Migrate(pg_conn* conn);
  base::StatusOr<std::optional<AccountRecord>> ReadAccount(pg_conn* conn, const char* statement,
                                                           const std::vector<std::string>& params);
  pg_conn* Acquire(base::Status& error);
  void Return(pg_conn* conn);

  std::string url_;
  size_t poolSize_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<pg_conn*> idle_;
  size_t open_ = 0;
};

// The database address with its password left out, for log lines.
std::string RedactedDatabaseUrl(const std::string& url);
bool IsPostgresUrl(const std::string& address);

}  // namespace server

// The storage the account and leaderboard services run on. Every call is one transaction; races
// between requests are settled by the database's unique constraints, never by a read-then-write.
// SQLite is the embedded default; a server store (PostgreSQL) can implement the same interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/status.h"

namespace server {

struct NewAccount {
  std::string playerId;
  std::string titleId;
  std::string username;
  std::string email;
  std::string passwordHash;  // argon2id encoded string, never the password
  int64_t createdAt = 0;     // Unix seconds
};

struct AccountRecord {
  std::string playerId;
  std::string username;
  std::string passwordHash;
};

struct PlayerRecord {
  std::string playerId;
  std::string displayName;
};

enum class SessionKind { Account = 1, GameServices = 2 };

struct SessionRecord {
  std::string playerId;
  SessionKind kind = SessionKind::Account;
};

struct ScoreResult {
  int64_t best = 0;
  bool isNewBest = false;
};

struct BoardEntry {
  int rank = 0;
  std::string displayName;
  int64_t score = 0;
};

// Which unique field a failed CreateAccount collided with (in Status::apiCode).
inline constexpr const char* kConflictUsername = "username";
inline constexpr const char* kConflictEmail = "email";

class Store {
 public:
  virtual ~Store() = default;

  // AlreadyExists with apiCode kConflictUsername or kConflictEmail when a name or e-mail is taken
  // (case-insensitively, within the title).
  virtual Status CreateAccount(const NewAccount& account) = 0;
  virtual StatusOr<std::optional<AccountRecord>> FindAccount(const std::string& titleId,
                                                             const std::string& username) = 0;

  // The player of this device key: created with `newPlayerId` on first sight, the same player
  // afterwards (its display name updated).
  virtual StatusOr<PlayerRecord> SignInDevice(const std::string& deviceKeyHash,
                                              const std::string& newPlayerId, const std::string& displayName,
                                              int64_t now) = 0;

  virtual Status CreateSession(const std::string& tokenHash, const std::string& playerId, SessionKind kind,
                               int64_t expiresAt) = 0;
  // An unexpired session, or nullopt.
  virtual StatusOr<std::optional<SessionRecord>> FindSession(const std::string& tokenHash, int64_t now) = 0;

  // Keeps the player's best score on the board; a tie with the best is not a new best.
  virtual StatusOr<ScoreResult> SubmitScore(const std::string& boardId, const std::string& playerId,
                                            int64_t score, int64_t now) = 0;
  // Best first; equal scores in the order they were reached.
  virtual StatusOr<std::vector<BoardEntry>> TopScores(const std::string& boardId, int limit) = 0;

  virtual StatusOr<int64_t> CountAccounts() = 0;
  virtual StatusOr<int64_t> CountActiveSessions(int64_t now) = 0;
};

}  // namespace server

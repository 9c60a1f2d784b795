// The storage the account and leaderboard services run on. Every call is one transaction; races
// between requests are settled by the database's unique constraints, never by a read-then-write.
// SQLite is the embedded default; a server store (PostgreSQL) can implement the same interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"

namespace server {

struct NewAccount {
  std::string playerId;
  std::string titleId;
  std::string username;
  std::string email;
  std::string passwordHash;          // argon2id encoded string, never the password; empty: no password
  int64_t createdAt = 0;             // Unix seconds
  std::string gameServicesPlayerId;  // the game-services player it belongs to; empty: none
  std::string deviceKeyHash;         // keyed digest of its device key; empty: it has none
};

struct AccountRecord {
  std::string playerId;
  std::string username;
  std::string passwordHash;          // empty: no password opens it
  std::string gameServicesPlayerId;  // empty: not tied to a game-services player
  std::string deviceKeyHash;         // empty: no device key opens it
};

struct PlayerRecord {
  std::string playerId;
  std::string displayName;
};

enum class SessionKind { Account = 1, GameServices = 2 };

struct SessionRecord {
  std::string playerId;
  SessionKind kind = SessionKind::Account;
  std::string deviceId;  // the game-services player of the device it was made for; empty: none
};

// A session that EndSessions ended, so that the ones of signed tickets can be refused where only
// the signature is checked.
struct EndedSession {
  std::string tokenHash;
  SessionKind kind = SessionKind::Account;
  int64_t expiresAt = 0;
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
inline constexpr const char* kConflictGameServices = "gameservices";

class Store {
 public:
  virtual ~Store() = default;

  // AlreadyExists with apiCode kConflictUsername or kConflictEmail when a name or e-mail is taken
  // (case-insensitively, within the title), kConflictGameServices when the game-services player
  // has an account of the title already.
  virtual base::Status CreateAccount(const NewAccount& account) = 0;
  virtual base::StatusOr<std::optional<AccountRecord>> FindAccount(const std::string& titleId,
                                                                   const std::string& username) = 0;
  virtual base::StatusOr<std::optional<AccountRecord>> FindAccountByGameServicesPlayer(
      const std::string& titleId, const std::string& gameServicesPlayerId) = 0;
  // Ties the account to the game-services player (unless it is tied already) and gives it a new
  // device key; its password hash is cleared and its e-mail replaced. NotFound when the account is
  // gone or tied to another player.
  virtual base::Status LinkAccount(const std::string& accountPlayerId,
                                   const std::string& gameServicesPlayerId, const std::string& deviceKeyHash,
                                   const std::string& email) = 0;

  // The player of this device key: created with `newPlayerId` on first sight, the same player
  // afterwards (its display name updated).
  virtual base::StatusOr<PlayerRecord> SignInDevice(const std::string& deviceKeyHash,
                                                    const std::string& newPlayerId,
                                                    const std::string& displayName, int64_t now) = 0;
  // Moves a player from the digest its device key was kept under to a new one; nothing when no
  // player has the old digest.
  virtual base::Status ReplaceDeviceKeyHash(const std::string& oldHash, const std::string& newHash) = 0;
  // Whether `playerId` is a game-services player's ID (a public identifier, never a password).
  virtual base::StatusOr<bool> IsGameServicesPlayer(const std::string& playerId) = 0;

  virtual base::Status CreateSession(const std::string& tokenHash, const std::string& playerId,
                                     SessionKind kind, int64_t expiresAt, const std::string& deviceId) = 0;
  // An unexpired session, or nullopt.
  virtual base::StatusOr<std::optional<SessionRecord>> FindSession(const std::string& tokenHash,
                                                                   int64_t now) = 0;
  // Ends the session of `tokenHash` and, unless `deviceId` is empty, every session of that device;
  // the sessions it ended.
  virtual base::StatusOr<std::vector<EndedSession>> EndSessions(const std::string& tokenHash,
                                                                const std::string& deviceId) = 0;
  // Marks a single-use token spent: true the first time, false ever after (until `expiresAt`, when
  // the token itself is no longer accepted and its mark may go).
  virtual base::StatusOr<bool> SpendToken(const std::string& tokenHash, int64_t expiresAt) = 0;

  // Keeps the player's best score on the board; a tie with the best is not a new best.
  virtual base::StatusOr<ScoreResult> SubmitScore(const std::string& boardId, const std::string& playerId,
                                                  int64_t score, int64_t now) = 0;
  // Best first; equal scores in the order they were reached.
  virtual base::StatusOr<std::vector<BoardEntry>> TopScores(const std::string& boardId, int limit) = 0;

  // The server's secret named `name`; at the first call `candidate` becomes it. Processes that
  // start together on one database agree on one value.
  virtual base::StatusOr<std::string> ServerSecret(const std::string& name, const std::string& candidate) = 0;

  virtual base::StatusOr<int64_t> CountAccounts() = 0;
  virtual base::StatusOr<int64_t> CountActiveSessions(int64_t now) = 0;
  // Removes the score history (one row per post) older than `before` (Unix seconds), except the
  // rows of the best scores; the boards do not change. Returns the rows removed.
  virtual base::StatusOr<int64_t> PruneScoreHistory(int64_t before) = 0;
  // Whether the database answers now (health checks): a trivial query, nothing counted.
  virtual base::Status Ping() = 0;
};

}  // namespace server

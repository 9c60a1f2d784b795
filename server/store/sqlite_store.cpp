#include "server/store/sqlite_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <sqlite3.h>

#include <string>

#include "server/log/server_log.h"

namespace server {
namespace {

// Each entry moves the schema one version forward; entries are never edited once released.
const char* const kMigrations[] = {
    // 1: accounts, game-services players, sessions and leaderboards.
    R"sql(
    CREATE TABLE accounts (
      player_id     TEXT PRIMARY KEY,
      title_id      TEXT NOT NULL,
      username      TEXT NOT NULL COLLATE NOCASE,
      email         TEXT NOT NULL COLLATE NOCASE,
      password_hash TEXT NOT NULL,
      created_at    INTEGER NOT NULL,
      CONSTRAINT accounts_username UNIQUE (title_id, username),
      CONSTRAINT accounts_email UNIQUE (title_id, email));
    CREATE TABLE players (
      player_id       TEXT PRIMARY KEY,
      device_key_hash TEXT NOT NULL UNIQUE,
      display_name    TEXT NOT NULL,
      created_at      INTEGER NOT NULL);
    CREATE TABLE sessions (
      token_hash TEXT PRIMARY KEY,
      player_id  TEXT NOT NULL,
      kind       INTEGER NOT NULL,
      expires_at INTEGER NOT NULL);
    CREATE INDEX sessions_expiry ON sessions (expires_at);
    CREATE TABLE score_events (
      seq       INTEGER PRIMARY KEY AUTOINCREMENT,
      board_id  TEXT NOT NULL,
      player_id TEXT NOT NULL,
      score     INTEGER NOT NULL,
      at        INTEGER NOT NULL);
    CREATE TABLE scores (
      board_id  TEXT NOT NULL,
      player_id TEXT NOT NULL,
      score     INTEGER NOT NULL,
      seq       INTEGER NOT NULL,
      PRIMARY KEY (board_id, player_id));
    CREATE INDEX scores_rank ON scores (board_id, score DESC, seq ASC);
    )sql",
    // 2: accounts tied to a game-services player and opened by a device key, and the server's secrets.
    R"sql(
    ALTER TABLE accounts ADD COLUMN gameservices_player_id TEXT;
    ALTER TABLE accounts ADD COLUMN device_key_hash TEXT;
    CREATE UNIQUE INDEX accounts_gameservices ON accounts (title_id, gameservices_player_id);
    CREATE TABLE server_secrets (
      name  TEXT PRIMARY KEY,
      value TEXT NOT NULL);
    )sql",
    // 3: sessions know their device, so that a sign-in or a logout ends the device's others; spent
    // single-use tokens.
    R"sql(
    ALTER TABLE sessions ADD COLUMN device_id TEXT NOT NULL DEFAULT '';
    CREATE INDEX sessions_device ON sessions (device_id);
    CREATE TABLE spent_tokens (
      token_hash TEXT PRIMARY KEY,
      expires_at INTEGER NOT NULL);
    CREATE INDEX spent_tokens_expiry ON spent_tokens (expires_at);
    )sql",
};
// Entry i takes the schema from version i to i + 1, so the array length is the newest version. An
// entry added without raising kSchemaVersion stops the build here.
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == SqliteStore::kSchemaVersion);

// Rolls back unless committed, so that every early return leaves the database as it was.
class Transaction {
 public:
  // A failed BEGIN is kept in rc_ instead of thrown, so callers must check begun() before they run
  // anything else.
  Transaction(SqliteStatement& begin, SqliteStatement& commit, SqliteStatement& rollback)
      : commit_(commit), rollback_(rollback) {
    rc_ = begin.Use().Step();
  }
  // Callers declare the lock before the transaction, so this runs with mutex_ still held. In a
  // `return Fail(...)` the status is built first, so the logged error text is the failed
  // statement's and not the rollback's.
  ~Transaction() {
    if (!done_ && rc_ == SQLITE_DONE) rollback_.Use().Step();
  }
  bool begun() const { return rc_ == SQLITE_DONE; }
  int beginCode() const { return rc_; }
  int Commit() {
    // Set before the attempt, so the destructor does not roll back a second time.
    done_ = true;
    int rc = commit_.Use().Step();
    // A COMMIT that fails, with SQLITE_BUSY for instance, can leave the transaction open, and the
    // next BEGIN on this connection would then fail. The caller gets the commit's code, not the
    // rollback's.
    if (rc != SQLITE_DONE) rollback_.Use().Step();
    return rc;
  }

 private:
  // References to the store's own statements, which must outlive the transaction.
  SqliteStatement& commit_;
  SqliteStatement& rollback_;
  int rc_ = 0;
  bool done_ = false;
};

}  // namespace

base::StatusOr<std::unique_ptr<SqliteStore>> SqliteStore::Open(const std::string& path) {
  // The store exists before the connection does, so each early return below destroys it and its
  // destructor closes whatever was opened.
  std::unique_ptr<SqliteStore> store(new SqliteStore());
  // NOMUTEX turns off SQLite's own lock on the connection, which makes mutex_ mandatory around
  // each use of db_. CREATE makes a missing file an empty database at version 0, which Migrate
  // then fills.
  int rc = sqlite3_open_v2(path.c_str(), &store->db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite normally hands back a handle even when opening fails, and it carries the fuller
    // message; the handle is null when memory for it ran out.
    std::string detail = store->db_ ? sqlite3_errmsg(store->db_) : sqlite3_errstr(rc);
    return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable",
                               "Cannot open the database " + path + ": " + detail);
  }
  // Without extended codes a duplicate would come back as plain SQLITE_CONSTRAINT, and the
  // comparisons with SQLITE_CONSTRAINT_UNIQUE in CreateAccount, LinkAccount and
  // ReplaceDeviceKeyHash would never match.
  sqlite3_extended_result_codes(store->db_, 1);
  sqlite3_busy_timeout(store->db_, 5000);  // another process on the same file: wait, do not fail
  store->MarkInUse(path);
  for (const char* pragma :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
    // WAL mode is recorded in the file, but synchronous and foreign_keys belong to the connection
    // and have to be set at each open.
    if (base::Status s = store->Exec(pragma); !s.ok()) return s;
  }
  // Must come before PrepareAll: insertSession_, for one, names sessions.device_id, which exists
  // from version 3 on.
  if (base::Status s = store->Migrate(); !s.ok()) return s;
  if (base::Status s = store->PrepareAll(); !s.ok()) return s;
  return store;
}

// A shared flock on the file, beside SQLite's own fcntl locks (the two never meet): a second
// server opening the same file finds it held and says so. It works, but two servers on one file
// are usually a mistake (a copied unit, a --db left at its default), and a cluster wants PostgreSQL.
void SqliteStore::MarkInUse(const std::string& path) {
  // Close-on-exec keeps a child process from inheriting the descriptor and holding the lock after
  // this server has ended.
  inUseFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The mark serves just the warning, so failing to open the file here does not stop the store
  // from opening.
  if (inUseFd_ < 0) return;
  // The exclusive attempt fails if anyone holds even a shared lock, which is how a second server
  // notices the first. Both then settle on a shared lock, so neither shuts the other out, and
  // LOCK_NB keeps startup from blocking.
  if (::flock(inUseFd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    LogEvent(base::LogLevel::Warning, "database_shared",
             {{"database", path}, {"detail", "another process has this SQLite file open"}});
  ::flock(inUseFd_, LOCK_SH | LOCK_NB);
}

SqliteStore::~SqliteStore() {
  if (inUseFd_ >= 0) ::close(inUseFd_);
  // close_v2 waits for the member statements, which are finalized after this body.
  if (db_) sqlite3_close_v2(db_);
}

// For fixed SQL without values or result rows; one call may hold several statements, which Migrate
// relies on. Unlike Fail, it puts SQLite's detail into the returned status.
base::Status SqliteStore::Exec(const char* sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string detail = error ? error : sqlite3_errstr(rc);
    // SQLite allocated the message, so it is released with sqlite3_free, after `detail` has copied
    // it; a null pointer is allowed.
    sqlite3_free(error);
    LogEvent(base::LogLevel::Error, "database_error", {{"detail", detail}});
    return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable",
                               "The database cannot be used: " + detail);
  }
  return base::Status::Ok();
}

// sqlite3_errmsg describes the latest call on the connection, so call this before another
// statement runs and while mutex_ is held. `what` and the SQLite texts go to the log alone.
base::Status SqliteStore::Fail(const char* what, int rc) {
  LogEvent(base::LogLevel::Error, "database_error",
           {{"operation", what}, {"result", sqlite3_errstr(rc)}, {"detail", sqlite3_errmsg(db_)}});
  return base::Status::Error(base::StatusCode::Internal, "InternalError",
                             "The server could not complete the request.");
}

// Each step has its own transaction. A file at version 1 runs kMigrations[1] and then
// kMigrations[2]; if the latter fails, the file stays at version 2 and the next start resumes
// there.
base::Status SqliteStore::Migrate() {
  sqlite3_stmt* stmt = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    version = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  // A file from a newer server is refused untouched, as its tables may no longer fit these
  // statements.
  if (version > kSchemaVersion)
    return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable",
                               "The database has schema version " + std::to_string(version) +
                                   ", newer than this server's " + std::to_string(kSchemaVersion) + ".");
  for (int next = version + 1; next <= kSchemaVersion; ++next) {
    if (base::Status s = Exec("BEGIN IMMEDIATE"); !s.ok()) return s;
    std::string step =
        std::string(kMigrations[next - 1]) + "PRAGMA user_version=" + std::to_string(next) + ";";
    if (base::Status s = Exec(step.c_str()); !s.ok()) {
      // The rollback's own result is ignored, so that `s` still reports why the step failed.
      Exec("ROLLBACK");
      return s;
    }
    if (base::Status s = Exec("COMMIT"); !s.ok()) return s;
    LogEvent(base::LogLevel::Info, "database_migrated", {{"schema_version", next}});
  }
  return base::Status::Ok();
}

// Pairs each member statement with its SQL and compiles them all at startup, so a missing table or
// column shows up in Open and not in a player's request.
base::Status SqliteStore::PrepareAll() {
  struct Item {
    SqliteStatement* stmt;
    const char* sql;
  };
  // Some rules live in this SQL. NULLIF stores an absent game-services ID as NULL, and a unique
  // index lets any number of NULLs coexist, so many accounts can stay unlinked. endSessions_
  // ignores an empty device ID, which would otherwise match each session saved without one.
  // pruneHistory_ spares events that a row in scores still points to.
  const Item items[] = {
      {&begin_, "BEGIN"},
      {&beginImmediate_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&insertAccount_,
       "INSERT INTO accounts (player_id, title_id, username, email, password_hash, created_at, "
       "gameservices_player_id, device_key_hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6, NULLIF(?7, ''), NULLIF(?8, "
       "''))"},
      {&findAccount_,
       "SELECT player_id, username, password_hash, gameservices_player_id, device_key_hash FROM accounts "
       "WHERE title_id = ?1 AND username = ?2"},
      {&findAccountByGameServices_,
       "SELECT player_id, username, password_hash, gameservices_player_id, device_key_hash FROM accounts "
       "WHERE title_id = ?1 AND gameservices_player_id = ?2"},
      {&linkAccount_,
       "UPDATE accounts SET gameservices_player_id = ?2, device_key_hash = ?3, password_hash = '', email = "
       "?4 "
       "WHERE player_id = ?1 AND (gameservices_player_id IS NULL OR gameservices_player_id = ?2)"},
      {&upsertPlayer_,
       "INSERT INTO players (player_id, device_key_hash, display_name, created_at) VALUES (?1, ?2, ?3, ?4) "
       "ON CONFLICT (device_key_hash) DO UPDATE SET display_name = excluded.display_name"},
      {&findPlayer_, "SELECT player_id, display_name FROM players WHERE device_key_hash = ?1"},
      {&replaceDeviceKey_, "UPDATE players SET device_key_hash = ?2 WHERE device_key_hash = ?1"},
      {&isPlayer_, "SELECT 1 FROM players WHERE player_id = ?1"},
      {&insertSecret_,
       "INSERT INTO server_secrets (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO NOTHING"},
      {&findSecret_, "SELECT value FROM server_secrets WHERE name = ?1"},
      {&insertSession_,
       "INSERT INTO sessions (token_hash, player_id, kind, expires_at, device_id) VALUES (?1, ?2, ?3, ?4, "
       "?5)"},
      {&findSession_,
       "SELECT player_id, kind, device_id FROM sessions WHERE token_hash = ?1 AND expires_at > ?2"},
      {&purgeSessions_, "DELETE FROM sessions WHERE expires_at <= ?1"},
      {&endSessions_,
       "DELETE FROM sessions WHERE token_hash = ?1 OR (?2 <> '' AND device_id = ?2) "
       "RETURNING token_hash, kind, expires_at"},
      {&spendToken_,
       "INSERT INTO spent_tokens (token_hash, expires_at) VALUES (?1, ?2) ON CONFLICT (token_hash) DO "
       "NOTHING"},
      {&purgeSpent_, "DELETE FROM spent_tokens WHERE expires_at <= ?1"},
      {&pruneHistory_, "DELETE FROM score_events WHERE at < ?1 AND seq NOT IN (SELECT seq FROM scores)"},
      {&findScore_, "SELECT score FROM scores WHERE board_id = ?1 AND player_id = ?2"},
      {&insertScoreEvent_,
       "INSERT INTO score_events (board_id, player_id, score, at) VALUES (?1, ?2, ?3, ?4)"},
      {&upsertScore_,
       "INSERT INTO scores (board_id, player_id, score, seq) VALUES (?1, ?2, ?3, ?4) "
       "ON CONFLICT (board_id, player_id) DO UPDATE SET score = excluded.score, seq = excluded.seq"},
      {&topScores_,
       "SELECT p.display_name, s.score FROM scores s JOIN players p ON p.player_id = s.player_id "
       "WHERE s.board_id = ?1 ORDER BY s.score DESC, s.seq ASC LIMIT ?2"},
      {&countAccounts_, "SELECT COUNT(*) FROM accounts"},
      {&countSessions_, "SELECT COUNT(*) FROM sessions WHERE expires_at > ?1"},
  };
  for (const Item& item : items) {
    int rc = item.stmt->Prepare(db_, item.sql);
    if (rc != SQLITE_OK) {
      LogEvent(base::LogLevel::Error, "database_error",
               {{"operation", "prepare"}, {"sql", item.sql}, {"detail", sqlite3_errmsg(db_)}});
      return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable",
                                 "The database schema is not usable.");
    }
  }
  return base::Status::Ok();
}

// Relies on the table's constraints instead of looking first, so there is no gap between check and
// insert. Usernames and e-mails are unique per title and compared without ASCII case: "Ann" and
// "ann" collide in one title but not across two.
base::Status SqliteStore::CreateAccount(const NewAccount& a) {
  std::lock_guard lock(mutex_);
  // BEGIN IMMEDIATE takes the write lock at once, so any wait for another process happens here,
  // within the busy timeout, and not halfway through the work.
  Transaction tx(beginImmediate_, commit_, rollback_);
  if (!tx.begun()) return Fail("begin", tx.beginCode());
  int rc = insertAccount_.Use()
               .Bind(1, a.playerId)
               .Bind(2, a.titleId)
               .Bind(3, a.username)
               .Bind(4, a.email)
               .Bind(5, a.passwordHash)
               .Bind(6, a.createdAt)
               .Bind(7, a.gameServicesPlayerId)
               .Bind(8, a.deviceKeyHash)
               .Step();
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
    // The message names the constraint's columns; that tells a taken name from a taken e-mail.
    std::string detail = sqlite3_errmsg(db_);
    // SQLite's text reads like "UNIQUE constraint failed: accounts.title_id, accounts.email",
    // which yields kConflictEmail. The field becomes the status code, so callers can tell which
    // value was taken; a clash on the primary key falls through to "player_id".
    const char* field = detail.find("accounts.email") != std::string::npos      ? kConflictEmail
                        : detail.find("accounts.username") != std::string::npos ? kConflictUsername
                        : detail.find("accounts.gameservices_player_id") != std::string::npos
                            ? kConflictGameServices
                            : "player_id";
    return base::Status::Error(base::StatusCode::AlreadyExists, field,
                               "Already exists: " + std::string(field));
  }
  if (rc != SQLITE_DONE) return Fail("insert account", rc);
  if (int c = tx.Commit(); c != SQLITE_DONE) return Fail("commit", c);
  return base::Status::Ok();
}

base::StatusOr<std::optional<AccountRecord>> SqliteStore::FindAccount(const std::string& titleId,
                                                                      const std::string& username) {
  std::lock_guard lock(mutex_);
  // The lock stays held until ReadAccount has copied the row, since the statement is shared.
  return ReadAccount(findAccount_.Use().Bind(1, titleId).Bind(2, username));
}

base::StatusOr<std::optional<AccountRecord>> SqliteStore::FindAccountByGameServicesPlayer(
    const std::string& titleId, const std::string& gameServicesPlayerId) {
  std::lock_guard lock(mutex_);
  return ReadAccount(findAccountByGameServices_.Use().Bind(1, titleId).Bind(2, gameServicesPlayerId));
}

// Expects a query already bound but not yet stepped, with five columns in the order of
// AccountRecord's members, and the caller holding mutex_. No row is a normal answer, an empty
// optional; an error status means the query itself failed.
base::StatusOr<std::optional<AccountRecord>> SqliteStore::ReadAccount(SqliteStatement& query) {
  int rc = query.Step();
  if (rc == SQLITE_DONE) return std::optional<AccountRecord>();
  if (rc != SQLITE_ROW) return Fail("find account", rc);
  AccountRecord record{query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4)};
  // The strings are copied by now. Without the reset the SELECT would stay on its row and keep a
  // read transaction open until its next use.
  query.Reset();
  return std::optional<AccountRecord>(std::move(record));
}

// Ties an account to a game-services player. The condition sits in the UPDATE itself: an unlinked
// account, or one already linked to this same player, is changed, while one linked to another
// player matches no row.
base::Status SqliteStore::LinkAccount(const std::string& accountPlayerId,
                                      const std::string& gameServicesPlayerId,
                                      const std::string& deviceKeyHash, const std::string& email) {
  std::lock_guard lock(mutex_);
  Transaction tx(beginImmediate_, commit_, rollback_);
  if (!tx.begun()) return Fail("begin", tx.beginCode());
  int rc = linkAccount_.Use()
               .Bind(1, accountPlayerId)
               .Bind(2, gameServicesPlayerId)
               .Bind(3, deviceKeyHash)
               .Bind(4, email)
               .Step();
  if (rc == SQLITE_CONSTRAINT_UNIQUE)  // the player was tied to another account meanwhile
    return base::Status::Error(base::StatusCode::AlreadyExists, kConflictGameServices, "Already linked");
  if (rc != SQLITE_DONE) return Fail("link account", rc);
  // An UPDATE that matches nothing still ends in SQLITE_DONE, so the row count is the sole sign of
  // it. The early return lets the transaction roll back.
  if (sqlite3_changes(db_) == 0)
    return base::Status::Error(base::StatusCode::NotFound, "NotFound",
                               "No such account, or tied to another player.");
  if (int c = tx.Commit(); c != SQLITE_DONE) return Fail("commit", c);
  return base::Status::Ok();
}

// Finds or creates the player for a device key in one transaction. `newPlayerId` and `now` count
// just for an unknown key: if the key belongs to P1 and the call offers P2, the row keeps P1 and
// its creation time and takes the new display name.
base::StatusOr<PlayerRecord> SqliteStore::SignInDevice(const std::string& deviceKeyHash,
                                                       const std::string& newPlayerId,
                                                       const std::string& displayName, int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction tx(beginImmediate_, commit_, rollback_);
  if (!tx.begun()) return Fail("begin", tx.beginCode());
  int rc = upsertPlayer_.Use()
               .Bind(1, newPlayerId)
               .Bind(2, deviceKeyHash)
               .Bind(3, displayName)
               .Bind(4, now)
               .Step();
  if (rc != SQLITE_DONE) return Fail("upsert player", rc);
  // The upsert does not say which ID the row holds, so it is read back by key.
  rc = findPlayer_.Use().Bind(1, deviceKeyHash).Step();
  if (rc != SQLITE_ROW) return Fail("find player", rc);
  PlayerRecord record{findPlayer_.Text(0), findPlayer_.Text(1)};
  findPlayer_.Reset();
  if (int c = tx.Commit(); c != SQLITE_DONE) return Fail("commit", c);
  return record;
}

// A single UPDATE is its own transaction. If no row has the old digest nothing changes and the
// result is still Ok, so a repeated call does no harm.
base::Status SqliteStore::ReplaceDeviceKeyHash(const std::string& oldHash, const std::string& newHash) {
  std::lock_guard lock(mutex_);
  int rc = replaceDeviceKey_.Use().Bind(1, oldHash).Bind(2, newHash).Step();
  // A player under the new digest already: it is the one the key signs in as, the old row stays.
  if (rc == SQLITE_CONSTRAINT_UNIQUE) return base::Status::Ok();
  if (rc != SQLITE_DONE) return Fail("replace device key digest", rc);
  return base::Status::Ok();
}

base::StatusOr<bool> SqliteStore::IsGameServicesPlayer(const std::string& playerId) {
  std::lock_guard lock(mutex_);
  int rc = isPlayer_.Use().Bind(1, playerId).Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail("find player", rc);
  // `rc` still holds the answer of the step, so the statement can be released before the result is
  // worked out.
  isPlayer_.Reset();
  return rc == SQLITE_ROW;
}

// The first value stored under a name wins. If A is stored and a caller offers B, the insert does
// nothing and A is returned, so servers sharing the file agree on one secret. Callers must use the
// returned value, not their candidate.
base::StatusOr<std::string> SqliteStore::ServerSecret(const std::string& name, const std::string& candidate) {
  std::lock_guard lock(mutex_);
  Transaction tx(beginImmediate_, commit_, rollback_);
  if (!tx.begun()) return Fail("begin", tx.beginCode());
  if (int rc = insertSecret_.Use().Bind(1, name).Bind(2, candidate).Step(); rc != SQLITE_DONE)
    return Fail("insert server secret", rc);
  int rc = findSecret_.Use().Bind(1, name).Step();
  if (rc != SQLITE_ROW) return Fail("find server secret", rc);
  std::string value = findSecret_.Text(0);
  findSecret_.Reset();
  if (int c = tx.Commit(); c != SQLITE_DONE) return Fail("commit", c);
  return value;
}

// A token hash already present breaks the primary key and ends in Fail as an internal error. The
// schema declares no foreign key, so `playerId` is not checked against any table.
base::Status SqliteStore::CreateSession(const std::string& tokenHash, const std::string& playerId,
                                        SessionKind kind, int64_t expiresAt, const std::string& deviceId) {
  std::lock_guard lock(mutex_);
  Transaction tx(beginImmediate_, commit_, rollback_);
  if (!tx.begun()) return Fail("begin", tx.beginCode());
  int rc = insertSession_.Use()
               .Bind(1, tokenHash)
               .Bind(2, playerId)
               .Bind(3, static_cast<int64_t>(kind))
               .Bind(4, expiresAt)
               .Bind(5, deviceId)
               .Step();
  if (rc != SQLITE_DONE) return Fail("insert session", rc);
  if (int c = tx.Commit(); c != SQLITE_DONE) return Fail("commit", c);
  return base::Status::Ok();
}

// Valid strictly before its expiry: a session with expiresAt 1000 is found at 999 and not at 1000.
// An unknown token and an expired one give the same empty optional.
base::StatusOr<std::optional<SessionRecord>> SqliteStore::FindSession(const std::string& tokenHash,
                                                                      int64_t now) {
  std::lock_guard lock(mutex_);
  int rc = findSession_.Use().Bind(1, tokenHash).Bind(2, now).Step();
  if (rc == SQLITE_DONE) return std::optional<SessionRecord>();
  if (rc != SQLITE_ROW) return Fail("find session", rc);
  SessionRecord record{findSession_.Text(0), static_cast<SessionKind>(findSession_.Int(1)),
                       findSession_.Text(2)};
  findSession_.Reset();
  return std::optional<SessionRecord>(std::move(record));
}

// Deletes the session with this token and, when a device ID is given, all others of that device.
// RETURNING reports the deleted rows in the same statement, so the list matches exactly what was
// removed.
base::StatusOr<std::vector<EndedSession>> SqliteStore::EndSessions(const std::string& tokenHash,
                                                                   const std::string& deviceId) {
  std::lock_guard lock(mutex_);
  std::vector<EndedSession> ended;
  int rc = endSessions_.Use().Bind(1, tokenHash).Bind(2, deviceId).Step();
  // Stepping on to SQLITE_DONE matters: outside an explicit transaction the delete commits when
  // its statement finishes.
  for (; rc == SQLITE_ROW; rc = endSessions_.Step())
    ended.push_back(
        {endSessions_.Text(0), static_cast<SessionKind>(endSessions_.Int(1)), endSessions_.Int(2)});
  if (rc != SQLITE_DONE) return Fail("end sessions", rc);
  return ended;
}

// True for the first caller to spend the token, false for later ones. The insert is check and
// record in one, so two callers with the same token cannot both get true while its row exists.
base::StatusOr<bool> SqliteStore::SpendToken(const std::string& tokenHash, int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  int rc = spendToken_.Use().Bind(1, tokenHash).Bind(2, expiresAt).Step();
  if (rc != SQLITE_DONE) return Fail("spend token", rc);
  // Counts the rows of the latest insert, 0 on a conflict, so it must be read before another
  // statement runs and under the same lock.
  return sqlite3_changes(db_) == 1;
}

// Keeps each player's best score. On an empty board 50 gives {50, true}, then 40 or another 50
// gives {50, false} and writes nothing, and 70 gives {70, true}. Each improvement adds a row to
// score_events, while scores holds one row per board and player.
base::StatusOr<ScoreResult> SqliteStore::SubmitScore(const std::string& boardId, const std::string& playerId,
                                                     int64_t score, int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction tx(beginImmediate_, commit_, rollback_);
  if (!tx.begun()) return Fail("begin", tx.beginCode());
  int rc = findScore_.Use().Bind(1, boardId).Bind(2, playerId).Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail("find score", rc);
  if (rc == SQLITE_ROW) {
    int64_t best = findScore_.Int(0);
    findScore_.Reset();
    if (score <= best) return ScoreResult{best, false};  // nothing written; the rollback is a no-op
  }
  rc = insertScoreEvent_.Use().Bind(1, boardId).Bind(2, playerId).Bind(3, score).Bind(4, now).Step();
  if (rc != SQLITE_DONE) return Fail("insert score event", rc);
  // seq is the table's integer primary key and so equals its rowid. Read it before the upsert,
  // whose own insert into scores would replace this value.
  int64_t seq = sqlite3_last_insert_rowid(db_);
  rc = upsertScore_.Use().Bind(1, boardId).Bind(2, playerId).Bind(3, score).Bind(4, seq).Step();
  if (rc != SQLITE_DONE) return Fail("upsert score", rc);
  if (int c = tx.Commit(); c != SQLITE_DONE) return Fail("commit", c);
  return ScoreResult{score, true};
}

// Equal scores rank by seq, so whoever got there first stands higher: two players at 70 with seq 4
// and 9 take ranks 1 and 2. The join leaves out scores whose player has no row in players. SQLite
// reads a negative limit as no limit.
base::StatusOr<std::vector<BoardEntry>> SqliteStore::TopScores(const std::string& boardId, int limit) {
  std::lock_guard lock(mutex_);
  // A plain BEGIN takes no write lock, so reading a board does not hold up writers in other
  // processes.
  Transaction tx(begin_, commit_, rollback_);
  if (!tx.begun()) return Fail("begin", tx.beginCode());
  std::vector<BoardEntry> entries;
  topScores_.Use().Bind(1, boardId).Bind(2, static_cast<int64_t>(limit));
  int rc;
  while ((rc = topScores_.Step()) == SQLITE_ROW)
    entries.push_back(
        BoardEntry{static_cast<int>(entries.size()) + 1, topScores_.Text(0), topScores_.Int(1)});
  if (rc != SQLITE_DONE) return Fail("top scores", rc);
  if (int c = tx.Commit(); c != SQLITE_DONE) return Fail("commit", c);
  return entries;
}

base::StatusOr<int64_t> SqliteStore::CountAccounts() {
  std::lock_guard lock(mutex_);
  int rc = countAccounts_.Use().Step();
  // COUNT(*) yields one row even for an empty table, so anything but SQLITE_ROW is an error.
  if (rc != SQLITE_ROW) return Fail("count accounts", rc);
  int64_t n = countAccounts_.Int(0);
  countAccounts_.Reset();
  return n;
}

// Besides counting, this deletes expired sessions and spent tokens, so it needs the write lock and
// can fail as a write does. The purges use expires_at <= now, the exact opposite of FindSession's
// test, so no session still valid at `now` is lost.
base::StatusOr<int64_t> SqliteStore::CountActiveSessions(int64_t now) {
  std::lock_guard lock(mutex_);
  // Expired sessions are dropped here, which the metrics scrape runs now and then.
  if (int rc = purgeSessions_.Use().Bind(1, now).Step(); rc != SQLITE_DONE) return Fail("purge sessions", rc);
  if (int rc = purgeSpent_.Use().Bind(1, now).Step(); rc != SQLITE_DONE)
    return Fail("purge spent tokens", rc);
  int rc = countSessions_.Use().Bind(1, now).Step();
  if (rc != SQLITE_ROW) return Fail("count sessions", rc);
  int64_t n = countSessions_.Int(0);
  countSessions_.Reset();
  return n;
}

// Removes events older than `before` and returns how many went. An event at exactly `before`
// stays, as does one behind a current best: with events 3 and 7 both old and scores pointing to 7,
// just 3 is deleted.
base::StatusOr<int64_t> SqliteStore::PruneScoreHistory(int64_t before) {
  std::lock_guard lock(mutex_);
  if (int rc = pruneHistory_.Use().Bind(1, before).Step(); rc != SQLITE_DONE)
    return Fail("prune score history", rc);
  return int64_t(sqlite3_changes(db_));
}

// Waits for mutex_ like the other calls, so a long-running one delays the answer.
base::Status SqliteStore::Ping() {
  std::lock_guard lock(mutex_);
  return Exec("SELECT 1");
}

}  // namespace server

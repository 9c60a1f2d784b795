/*
 * Store calls here borrow a pooled connection through a Lease, run SQL on it, and turn the rows,
 * the affected-row count or the SQLSTATE into a record or a status; the lease's destructor hands
 * the connection back. The list of idle connections and the count of open ones are shared between
 * threads under one mutex, while a leased connection belongs to a single call. Opening has a fixed
 * order: connect, migrate, then reconnect and seed the pool. Most calls are a single statement
 * that commits by itself; score submission and migration use an explicit transaction.
 */
#include "server/store/postgres_store.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "server/log/server_log.h"

namespace server {
namespace {

// Each entry moves the schema one version forward; entries are never edited once released. The
// same tables as the SQLite store; names compare without regard to ASCII case, as there.
const char* const kMigrations[] = {
    // 1: accounts, game-services players, sessions and leaderboards.
    R"sql(
    CREATE TABLE accounts (
      player_id     TEXT PRIMARY KEY,
      title_id      TEXT NOT NULL,
      username      TEXT NOT NULL,
      email         TEXT NOT NULL,
      password_hash TEXT NOT NULL,
      created_at    BIGINT NOT NULL);
    CREATE UNIQUE INDEX accounts_username ON accounts (title_id, lower(username COLLATE "C"));
    CREATE UNIQUE INDEX accounts_email ON accounts (title_id, lower(email COLLATE "C"));
    CREATE TABLE players (
      player_id       TEXT PRIMARY KEY,
      device_key_hash TEXT NOT NULL UNIQUE,
      display_name    TEXT NOT NULL,
      created_at      BIGINT NOT NULL);
    CREATE TABLE sessions (
      token_hash TEXT PRIMARY KEY,
      player_id  TEXT NOT NULL,
      kind       INTEGER NOT NULL,
      expires_at BIGINT NOT NULL);
    CREATE INDEX sessions_expiry ON sessions (expires_at);
    CREATE TABLE score_events (
      seq       BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
      board_id  TEXT NOT NULL,
      player_id TEXT NOT NULL,
      score     BIGINT NOT NULL,
      at        BIGINT NOT NULL);
    CREATE TABLE scores (
      board_id  TEXT NOT NULL,
      player_id TEXT NOT NULL,
      score     BIGINT NOT NULL,
      seq       BIGINT NOT NULL,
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
      expires_at BIGINT NOT NULL);
    CREATE INDEX spent_tokens_expiry ON spent_tokens (expires_at);
    )sql",
};
// A migration added without raising kSchemaVersion, or the reverse, fails to compile. The entry at
// index i leads from version i to i + 1, so index 2 produces version 3.
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == PostgresStore::kSchemaVersion);

// Held for the migration's transaction, so that processes starting at once migrate one at a time.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7210389461215523170)";

// A prepared statement lives in one server connection under its name, so each pooled connection
// needs its own copy; Run refers to it by that name alone.
struct Statement {
  const char* name;
  const char* sql;
};
// The names must match the strings given to Run, since a mismatch shows only when the call is
// made. Lookups by username repeat the exact lower(... COLLATE "C") expression of the
// accounts_username index, otherwise PostgreSQL could not use that index. NULLIF stores an absent
// game-services player as NULL, and NULLs do not collide in a unique index, so many unlinked
// accounts fit in one title.
const Statement kStatements[] = {
    {"insert_account",
     "INSERT INTO accounts (player_id, title_id, username, email, password_hash, created_at, "
     "gameservices_player_id, device_key_hash) VALUES ($1, $2, $3, $4, $5, $6, NULLIF($7, ''), NULLIF($8, "
     "''))"},
    {"find_account",
     "SELECT player_id, username, password_hash, coalesce(gameservices_player_id, ''), "
     "coalesce(device_key_hash, '') FROM accounts "
     "WHERE title_id = $1 AND lower(username COLLATE \"C\") = lower($2::text COLLATE \"C\")"},
    {"find_account_by_gameservices",
     "SELECT player_id, username, password_hash, coalesce(gameservices_player_id, ''), "
     "coalesce(device_key_hash, '') FROM accounts WHERE title_id = $1 AND gameservices_player_id = $2"},
    {"link_account",
     "UPDATE accounts SET gameservices_player_id = $2, device_key_hash = $3, password_hash = '', email = $4 "
     "WHERE player_id = $1 AND (gameservices_player_id IS NULL OR gameservices_player_id = $2)"},
    {"replace_device_key", "UPDATE players SET device_key_hash = $2 WHERE device_key_hash = $1"},
    {"is_player", "SELECT 1 FROM players WHERE player_id = $1"},
    {"insert_secret",
     "INSERT INTO server_secrets (name, value) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING"},
    {"find_secret", "SELECT value FROM server_secrets WHERE name = $1"},
    {"upsert_player",
     "INSERT INTO players (player_id, device_key_hash, display_name, created_at) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (device_key_hash) DO UPDATE SET display_name = excluded.display_name "
     "RETURNING player_id, display_name"},
    {"insert_session",
     "INSERT INTO sessions (token_hash, player_id, kind, expires_at, device_id) VALUES ($1, $2, $3, $4, $5)"},
    {"find_session",
     "SELECT player_id, kind, device_id FROM sessions WHERE token_hash = $1 AND expires_at > $2"},
    {"purge_sessions", "DELETE FROM sessions WHERE expires_at <= $1"},
    {"end_sessions",
     "DELETE FROM sessions WHERE token_hash = $1 OR ($2 <> '' AND device_id = $2) "
     "RETURNING token_hash, kind, expires_at"},
    {"spend_token",
     "INSERT INTO spent_tokens (token_hash, expires_at) VALUES ($1, $2) ON CONFLICT (token_hash) DO NOTHING"},
    {"purge_spent", "DELETE FROM spent_tokens WHERE expires_at <= $1"},
    {"prune_history", "DELETE FROM score_events WHERE at < $1 AND seq NOT IN (SELECT seq FROM scores)"},
    {"lock_score", "SELECT score FROM scores WHERE board_id = $1 AND player_id = $2 FOR UPDATE"},
    {"find_score", "SELECT score FROM scores WHERE board_id = $1 AND player_id = $2"},
    {"insert_score_event",
     "INSERT INTO score_events (board_id, player_id, score, at) VALUES ($1, $2, $3, $4) RETURNING seq"},
    {"upsert_score",
     "INSERT INTO scores (board_id, player_id, score, seq) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (board_id, player_id) DO UPDATE SET score = excluded.score, seq = excluded.seq "
     "WHERE scores.score < excluded.score RETURNING score"},
    {"top_scores",
     "SELECT p.display_name, s.score FROM scores s JOIN players p ON p.player_id = s.player_id "
     "WHERE s.board_id = $1 ORDER BY s.score DESC, s.seq ASC LIMIT $2"},
    {"count_accounts", "SELECT COUNT(*) FROM accounts"},
    {"count_sessions", "SELECT COUNT(*) FROM sessions WHERE expires_at > $1"},
};

// Results come from libpq's own allocator and need PQclear. Pointers obtained from a result die
// with it, which is why the helpers below copy into std::string.
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A query that finds no rows still succeeds, so callers check PQntuples separately. A null result,
// which libpq gives when it cannot even build one, reads as a fatal error and returns false.
bool Succeeded(const PGresult* r) {
  ExecStatusType s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Empty when the statement succeeded or when the error arose in libpq rather than the server, so
// comparing with a code such as 23505 is then simply false.
std::string Sqlstate(const PGresult* r) {
  const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  return code ? code : "";
}

// The pointers refer into params, which outlives the call because PQexecPrepared blocks until the
// answer is in. Values travel as NUL-terminated text, and a SQL NULL cannot be passed this way;
// statements that need one derive it with NULLIF.
Result Run(PGconn* conn, const char* statement, const std::vector<std::string>& params) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  return Result(
      PQexecPrepared(conn, statement, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
}

// PQexec accepts several statements separated by semicolons, which the migrations rely on and
// prepared statements do not allow. It takes no parameters, so it is used for fixed SQL and for
// text built from integers.
Result Plain(PGconn* conn, const char* sql) {
  return Result(PQexec(conn, sql));
}

// A SQL NULL comes out as an empty string, the same as stored empty text.
std::string Text(const PGresult* r, int row, int column) {
  return std::string(PQgetvalue(r, row, column), PQgetlength(r, row, column));
}

// std::stoll throws on text that is not a number, including the empty text of a NULL, so use this
// only on integer columns that cannot be NULL.
int64_t Int(const PGresult* r, int row, int column) {
  return std::stoll(Text(r, row, column));
}

// The fixed answer for callers; what the database said goes to the log in Fail instead.
base::Status Internal() {
  return base::Status::Error(base::StatusCode::Internal, "InternalError",
                             "The server could not complete the request.");
}

// The result's own message is preferred because the connection keeps only the message of its
// latest operation. Pass nullptr when no result is at hand. Call it before anything else runs on
// the connection.
base::Status Fail(PGconn* conn, const char* what, const PGresult* r) {
  std::string detail = r ? PQresultErrorMessage(r) : PQerrorMessage(conn);
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
  LogEvent(base::LogLevel::Error, "database_error", {{"operation", what}, {"detail", detail}});
  return Internal();
}

// Rolls back unless committed, so that every early return leaves the database as it was.
class Transaction {
 public:
  // When BEGIN fails, begun() stays false and the destructor sends nothing; callers must check it
  // before running statements, which would otherwise commit one by one.
  explicit Transaction(PGconn* conn) : conn_(conn) {
    Result r = Plain(conn, "BEGIN");
    begun_ = Succeeded(r.get());
  }
  // Declare a Transaction after its Lease: destruction runs in reverse, so the rollback happens
  // before the connection goes back. In the other order Return would find an open transaction and
  // close the connection.
  ~Transaction() {
    if (begun_ && !done_) Plain(conn_, "ROLLBACK");
  }
  bool begun() const { return begun_; }
  // For a method that goes on using the connection outside the transaction; done_ keeps the
  // destructor from sending a second ROLLBACK.
  void Rollback() {
    done_ = true;
    Plain(conn_, "ROLLBACK");
  }
  // Commit only after each statement has succeeded: PostgreSQL answers COMMIT in an aborted
  // transaction by rolling back, without reporting an error. done_ is set even if the commit
  // fails, as no transaction is left to undo.
  base::Status Commit() {
    done_ = true;
    Result r = Plain(conn_, "COMMIT");
    if (!Succeeded(r.get())) return Fail(conn_, "commit", r.get());
    return base::Status::Ok();
  }

 private:
  PGconn* conn_;
  bool begun_ = false;
  bool done_ = false;
};

}  // namespace

bool IsPostgresUrl(const std::string& address) {
  return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

std::string RedactedDatabaseUrl(const std::string& url) {
  return base::RedactUrl(url);
}

// Borrows one connection for the length of a scope. Check get() first; error() has meaning only
// when it is null. A method holding a lease must not take a second one: with a pool of one it
// would wait for itself forever, which is why ReadAccount receives the connection.
class PostgresStore::Lease {
 public:
  // conn_ is set in the body, not in the initialiser list, because Acquire writes to error_, which
  // is declared later and would not be constructed yet.
  explicit Lease(PostgresStore& store) : store_(store) { conn_ = store.Acquire(error_); }
  ~Lease() {
    if (conn_) store_.Return(conn_);
  }
  PGconn* get() const { return conn_; }
  const base::Status& error() const { return error_; }

 private:
  PostgresStore& store_;
  PGconn* conn_ = nullptr;
  base::Status error_;
};

// A poolSize of 0 becomes 1, as Acquire could otherwise never find room and would block forever.
base::StatusOr<std::unique_ptr<PostgresStore>> PostgresStore::Open(const std::string& url, size_t poolSize) {
  std::unique_ptr<PostgresStore> store(new PostgresStore(url, std::max<size_t>(1, poolSize)));
  auto conn = store->Connect();
  if (!conn.ok()) return conn.status();
  if (base::Status s = store->Migrate(conn.value()); !s.ok()) {
    // This connection is not in idle_, so the store's destructor would not close it.
    PQfinish(conn.value());
    return s;
  }
  // The statements of a connection made before the tables existed are prepared again.
  PQfinish(conn.value());
  auto ready = store->Connect();
  if (!ready.ok()) return ready.status();
  // No lock is needed, because no other thread can reach the store before Open returns. open_
  // counts idle and lent connections together, so it must become 1 along with this entry.
  store->idle_.push_back(ready.value());
  store->open_ = 1;
  return store;
}

// Closes idle connections only. A lent one still belongs to its lease, which refers to this store,
// so calls must have ended before the store is destroyed.
PostgresStore::~PostgresStore() {
  for (PGconn* c : idle_) PQfinish(c);
}

// The caller owns the returned connection; on failure it is already closed here. It touches
// neither the pool nor the mutex, so Acquire can run it unlocked.
base::StatusOr<pg_conn*> PostgresStore::Connect() {
  // libpq applies these in order and, with the final argument 1, expands the address given as
  // dbname. Settings in the address therefore override the ones before it: connect_timeout=10
  // there replaces the 5 seconds here.
  const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {"5", "sortsmash-server", url_.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    // Copied before PQfinish, which frees the message. A failed attempt normally still yields a
    // connection object that must be finished; null means that memory ran out.
    std::string detail = conn ? PQerrorMessage(conn) : "out of memory";
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    if (conn) PQfinish(conn);
    return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable",
                               "Cannot open the database " + RedactedDatabaseUrl(url_) + ": " + detail);
  }
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);  // "already exists, skipping" and such
  // Prepared only where the tables exist; Open prepares on a fresh connection after migrating.
  Result tables = Plain(conn, "SELECT to_regclass('public.accounts') IS NOT NULL");
  // to_regclass gives NULL instead of an error for an unknown table, and a boolean arrives as the
  // text t or f.
  bool migrated = Succeeded(tables.get()) && PQntuples(tables.get()) == 1 && Text(tables.get(), 0, 0) == "t";
  if (migrated) {
    for (const Statement& s : kStatements) {
      // No parameter types are given, so the server infers them from each statement; find_account
      // casts $2 to text because it applies a collation to it.
      Result r(PQprepare(conn, s.name, s.sql, 0, nullptr));
      if (!Succeeded(r.get())) {
        LogEvent(base::LogLevel::Error, "database_error",
                 {{"operation", "prepare"}, {"sql", s.sql}, {"detail", PQresultErrorMessage(r.get())}});
        PQfinish(conn);
        return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable",
                                   "The database schema is not usable.");
      }
    }
  }
  return conn;
}

// PostgreSQL can roll back table changes, so all steps share one transaction and a failure in any
// of them leaves both tables and version untouched. The version must be read after taking the
// lock: a process that waited then sees what the first one committed and finds nothing left to do.
base::Status PostgresStore::Migrate(PGconn* conn) {
  // Unlike Fail, this puts the database's message into the returned status too, so whoever opens
  // the store learns why it failed.
  auto unusable = [&](const char* what, const PGresult* r) {
    std::string detail = r ? PQresultErrorMessage(r) : PQerrorMessage(conn);
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    LogEvent(base::LogLevel::Error, "database_error", {{"operation", what}, {"detail", detail}});
    return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable",
                               "The database cannot be used: " + detail);
  };
  Transaction tx(conn);
  if (!tx.begun()) return unusable("begin", nullptr);
  for (const char* sql :
       {kMigrationLock, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"}) {
    Result r = Plain(conn, sql);
    if (!Succeeded(r.get())) return unusable("migration", r.get());
  }
  Result current = Plain(conn, "SELECT version FROM schema_version");
  if (!Succeeded(current.get())) return unusable("schema version", current.get());
  // No row means a new database, which counts as version 0.
  int version = PQntuples(current.get()) > 0 ? static_cast<int>(Int(current.get(), 0, 0)) : 0;
  // An older server must not write to a schema it does not know. Returning here rolls back, which
  // also releases the lock.
  if (version > kSchemaVersion)
    return base::Status::Error(base::StatusCode::Unavailable, "StoreUnavailable",
                               "The database has schema version " + std::to_string(version) +
                                   ", newer than this server's " + std::to_string(kSchemaVersion) + ".");
  // On a new database next runs through 1, 2 and 3, applying indexes 0, 1 and 2. A database
  // already at version 3 skips the loop.
  for (int next = version + 1; next <= kSchemaVersion; ++next) {
    Result step = Plain(conn, kMigrations[next - 1]);
    if (!Succeeded(step.get())) return unusable("migration", step.get());
    // The table holds a single row: the first step inserts it and later ones overwrite it, so the
    // UPDATE needs no WHERE.
    std::string record = next == 1 ? "INSERT INTO schema_version (version) VALUES (1)"
                                   : "UPDATE schema_version SET version = " + std::to_string(next);
    Result r = Plain(conn, record.c_str());
    if (!Succeeded(r.get())) return unusable("migration", r.get());
    LogEvent(base::LogLevel::Info, "database_migrated", {{"schema_version", next}});
  }
  if (base::Status s = tx.Commit(); !s.ok()) return unusable("commit", nullptr);
  return base::Status::Ok();
}

// Returns a connection that the caller must give back through Return, or null with error set. When
// all poolSize_ connections are lent out, it waits without a time limit.
pg_conn* PostgresStore::Acquire(base::Status& error) {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || open_ < poolSize_; });
  if (!idle_.empty()) {
    PGconn* conn = idle_.back();
    idle_.pop_back();
    // PQstatus reports the state libpq last saw and does not ask the server. A connection lost
    // unnoticed fails in its next query, and Return then drops it.
    if (PQstatus(conn) == CONNECTION_OK) return conn;
    PQfinish(conn);  // the server went away since; a new connection takes its place
    --open_;
  }
  // The slot is claimed before unlocking, so other threads count it and the pool cannot outgrow
  // poolSize_. Connecting can take seconds, and holding the mutex meanwhile would stop threads
  // from returning connections.
  ++open_;
  lock.unlock();
  auto conn = Connect();
  if (conn.ok()) return conn.value();
  LogEvent(base::LogLevel::Error, "database_error",
           {{"operation", "connect"}, {"detail", conn.status().message}});
  error = Internal();
  // The claimed slot is given back and one waiter woken; without the notification a thread could
  // sleep on although there is room for it to connect.
  lock.lock();
  --open_;
  returned_.notify_one();
  return nullptr;
}

// A connection still inside a transaction is closed, not reused, since the next call would
// otherwise run inside it. Both branches notify, because a waiter can use either an idle
// connection or a free slot.
void PostgresStore::Return(pg_conn* conn) {
  std::lock_guard lock(mutex_);
  if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
    idle_.push_back(conn);
  } else {
    PQfinish(conn);
    --open_;
  }
  returned_.notify_one();
}

// There is no lookup beforehand: the unique indexes decide, so two processes creating the same
// name at once cannot both succeed.
base::Status PostgresStore::CreateAccount(const NewAccount& a) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "insert_account",
                 {a.playerId, a.titleId, a.username, a.email, a.passwordHash, std::to_string(a.createdAt),
                  a.gameServicesPlayerId, a.deviceKeyHash});
  if (Succeeded(r.get())) return base::Status::Ok();
  if (Sqlstate(r.get()) == "23505") {  // unique_violation: the constraint tells a name from an e-mail
    const char* constraint = PQresultErrorField(r.get(), PG_DIAG_CONSTRAINT_NAME);
    std::string name = constraint ? constraint : "";
    // These are the index names from kMigrations, so renaming an index there means changing it
    // here. If Ann exists in a title, adding ann violates accounts_username and reports
    // kConflictUsername; the primary key falls through to player_id.
    const char* field = name == "accounts_email"          ? kConflictEmail
                        : name == "accounts_username"     ? kConflictUsername
                        : name == "accounts_gameservices" ? kConflictGameServices
                                                          : "player_id";
    return base::Status::Error(base::StatusCode::AlreadyExists, field,
                               "Already exists: " + std::string(field));
  }
  return Fail(lease.get(), "insert account", r.get());
}

// Ignores ASCII case, so ANN finds the account stored as Ann and returns the stored spelling. An
// unknown name is an empty optional, not an error.
base::StatusOr<std::optional<AccountRecord>> PostgresStore::FindAccount(const std::string& titleId,
                                                                        const std::string& username) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  return ReadAccount(lease.get(), "find_account", {titleId, username});
}

base::StatusOr<std::optional<AccountRecord>> PostgresStore::FindAccountByGameServicesPlayer(
    const std::string& titleId, const std::string& gameServicesPlayerId) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  return ReadAccount(lease.get(), "find_account_by_gameservices", {titleId, gameServicesPlayerId});
}

// Both account statements select the same five columns in the order of AccountRecord's fields;
// keep the three in step. Reading row 0 is enough, since unique indexes allow one match at most.
base::StatusOr<std::optional<AccountRecord>> PostgresStore::ReadAccount(
    pg_conn* conn, const char* statement, const std::vector<std::string>& params) {
  Result r = Run(conn, statement, params);
  if (!Succeeded(r.get())) return Fail(conn, "find account", r.get());
  if (PQntuples(r.get()) == 0) return std::optional<AccountRecord>();
  return std::optional<AccountRecord>(AccountRecord{Text(r.get(), 0, 0), Text(r.get(), 0, 1),
                                                    Text(r.get(), 0, 2), Text(r.get(), 0, 3),
                                                    Text(r.get(), 0, 4)});
}

// The statement also empties the password hash and replaces the e-mail. Its WHERE accepts an
// account that is unlinked or already linked to this same player, so repeating a link succeeds and
// refreshes the device key digest.
base::Status PostgresStore::LinkAccount(const std::string& accountPlayerId,
                                        const std::string& gameServicesPlayerId,
                                        const std::string& deviceKeyHash, const std::string& email) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "link_account", {accountPlayerId, gameServicesPlayerId, deviceKeyHash, email});
  if (Sqlstate(r.get()) == "23505")  // the player was tied to another account meanwhile
    return base::Status::Error(base::StatusCode::AlreadyExists, kConflictGameServices, "Already linked");
  if (!Succeeded(r.get())) return Fail(lease.get(), "link account", r.get());
  // PQcmdTuples gives the number of changed rows as text; 0 means that the WHERE matched nothing.
  if (std::strcmp(PQcmdTuples(r.get()), "0") == 0)
    return base::Status::Error(base::StatusCode::NotFound, "NotFound",
                               "No such account, or tied to another player.");
  return base::Status::Ok();
}

// An unknown old digest changes no row and still returns Ok, so success does not prove that a
// player was updated.
base::Status PostgresStore::ReplaceDeviceKeyHash(const std::string& oldHash, const std::string& newHash) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "replace_device_key", {oldHash, newHash});
  // A player under the new digest already: it is the one the key signs in as, the old row stays.
  if (Sqlstate(r.get()) == "23505") return base::Status::Ok();
  if (!Succeeded(r.get())) return Fail(lease.get(), "replace device key digest", r.get());
  return base::Status::Ok();
}

base::StatusOr<bool> PostgresStore::IsGameServicesPlayer(const std::string& playerId) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "is_player", {playerId});
  if (!Succeeded(r.get())) return Fail(lease.get(), "find player", r.get());
  return PQntuples(r.get()) > 0;
}

// The candidate is stored only if the name is new, so callers must use the returned value, not
// their own candidate. The insert waits for a competing one to finish, and the separate SELECT
// then sees the committed row.
base::StatusOr<std::string> PostgresStore::ServerSecret(const std::string& name,
                                                        const std::string& candidate) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  // The insert does nothing when another process got there first; both then read the same value.
  Result insert = Run(lease.get(), "insert_secret", {name, candidate});
  if (!Succeeded(insert.get())) return Fail(lease.get(), "insert server secret", insert.get());
  Result r = Run(lease.get(), "find_secret", {name});
  if (!Succeeded(r.get()) || PQntuples(r.get()) != 1) return Fail(lease.get(), "find server secret", r.get());
  return Text(r.get(), 0, 0);
}

// One statement serves new and known devices. A known key keeps its player id and creation time
// and takes the new display name; newPlayerId is then unused. DO UPDATE makes RETURNING yield a
// row in both cases, where DO NOTHING would yield none.
base::StatusOr<PlayerRecord> PostgresStore::SignInDevice(const std::string& deviceKeyHash,
                                                         const std::string& newPlayerId,
                                                         const std::string& displayName, int64_t now) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r =
      Run(lease.get(), "upsert_player", {newPlayerId, deviceKeyHash, displayName, std::to_string(now)});
  if (!Succeeded(r.get()) || PQntuples(r.get()) != 1) return Fail(lease.get(), "upsert player", r.get());
  return PlayerRecord{Text(r.get(), 0, 0), Text(r.get(), 0, 1)};
}

// The kind is stored as its enum number and cast back when read, so existing SessionKind values
// must keep their numbers.
base::Status PostgresStore::CreateSession(const std::string& tokenHash, const std::string& playerId,
                                          SessionKind kind, int64_t expiresAt, const std::string& deviceId) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r =
      Run(lease.get(), "insert_session",
          {tokenHash, playerId, std::to_string(static_cast<int>(kind)), std::to_string(expiresAt), deviceId});
  if (!Succeeded(r.get())) return Fail(lease.get(), "insert session", r.get());
  return base::Status::Ok();
}

// A session that expires at 1000 is found at 999 but not at 1000, which matches the purge's
// expires_at <= now.
base::StatusOr<std::optional<SessionRecord>> PostgresStore::FindSession(const std::string& tokenHash,
                                                                        int64_t now) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "find_session", {tokenHash, std::to_string(now)});
  if (!Succeeded(r.get())) return Fail(lease.get(), "find session", r.get());
  if (PQntuples(r.get()) == 0) return std::optional<SessionRecord>();
  return std::optional<SessionRecord>(
      SessionRecord{Text(r.get(), 0, 0), static_cast<SessionKind>(Int(r.get(), 0, 1)), Text(r.get(), 0, 2)});
}

// Deletes the token's session and those sharing a non-empty deviceId. Without that condition an
// empty id would end all sessions stored without a device. The deleted rows are returned, expired
// ones included; no match gives an empty list.
base::StatusOr<std::vector<EndedSession>> PostgresStore::EndSessions(const std::string& tokenHash,
                                                                     const std::string& deviceId) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "end_sessions", {tokenHash, deviceId});
  if (!Succeeded(r.get())) return Fail(lease.get(), "end sessions", r.get());
  std::vector<EndedSession> ended;
  for (int row = 0; row < PQntuples(r.get()); ++row)
    ended.push_back(
        {Text(r.get(), row, 0), static_cast<SessionKind>(Int(r.get(), row, 1)), Int(r.get(), row, 2)});
  return ended;
}

// True for the first caller only. Insert and check are one statement, so of two processes spending
// the same token one inserts a row and the other gets 0. The record stays until a purge after
// expiresAt.
base::StatusOr<bool> PostgresStore::SpendToken(const std::string& tokenHash, int64_t expiresAt) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "spend_token", {tokenHash, std::to_string(expiresAt)});
  if (!Succeeded(r.get())) return Fail(lease.get(), "spend token", r.get());
  return std::string(PQcmdTuples(r.get())) == "1";
}

// Keeps the player's best score per board and logs each improvement. With 500 stored, submitting
// 450 returns {500, false} and writes nothing, while 620 adds an event, updates the best and
// returns {620, true}.
base::StatusOr<ScoreResult> PostgresStore::SubmitScore(const std::string& boardId,
                                                       const std::string& playerId, int64_t score,
                                                       int64_t now) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  PGconn* conn = lease.get();
  Transaction tx(conn);
  if (!tx.begun()) return Fail(conn, "begin", nullptr);
  std::string scoreText = std::to_string(score);
  // FOR UPDATE makes concurrent submissions for the same row take turns. A player's first score
  // has no row to lock, which is the race the upsert has to settle.
  Result best = Run(conn, "lock_score", {boardId, playerId});
  if (!Succeeded(best.get())) return Fail(conn, "find score", best.get());
  if (PQntuples(best.get()) == 1) {
    int64_t current = Int(best.get(), 0, 0);
    // An equal score is no improvement: the old seq stays, and with it the earlier place among
    // ties.
    if (score <= current) return ScoreResult{current, false};  // nothing written; the rollback is a no-op
  }
  Result event = Run(conn, "insert_score_event", {boardId, playerId, scoreText, std::to_string(now)});
  if (!Succeeded(event.get()) || PQntuples(event.get()) != 1)
    return Fail(conn, "insert score event", event.get());
  std::string seq = Text(event.get(), 0, 0);
  // Suppose two first scores race and 700 commits first: the upsert of 650 waits, finds 700 < 650
  // false and returns no row. The rollback then removes the event inserted above as well.
  Result upsert = Run(conn, "upsert_score", {boardId, playerId, scoreText, seq});
  if (!Succeeded(upsert.get())) return Fail(conn, "upsert score", upsert.get());
  if (PQntuples(upsert.get()) == 0) {
    // A first score of the same player, as high or higher, was committed meanwhile: it stays.
    tx.Rollback();
    Result now = Run(conn, "find_score", {boardId, playerId});
    if (!Succeeded(now.get()) || PQntuples(now.get()) != 1) return Fail(conn, "find score", now.get());
    return ScoreResult{Int(now.get(), 0, 0), false};
  }
  if (base::Status s = tx.Commit(); !s.ok()) return s;
  return ScoreResult{score, true};
}

// Equal scores are ordered by the earlier event and still get different ranks: 900, 900, 700
// become 1, 2, 3. The join leaves out scores whose player has no row in players, and ranks count
// only the rows returned.
base::StatusOr<std::vector<BoardEntry>> PostgresStore::TopScores(const std::string& boardId, int limit) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "top_scores", {boardId, std::to_string(limit)});
  if (!Succeeded(r.get())) return Fail(lease.get(), "top scores", r.get());
  std::vector<BoardEntry> entries;
  for (int row = 0; row < PQntuples(r.get()); ++row)
    entries.push_back(BoardEntry{row + 1, Text(r.get(), row, 0), Int(r.get(), row, 1)});
  return entries;
}

base::StatusOr<int64_t> PostgresStore::CountAccounts() {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "count_accounts", {});
  if (!Succeeded(r.get()) || PQntuples(r.get()) != 1) return Fail(lease.get(), "count accounts", r.get());
  return Int(r.get(), 0, 0);
}

// Despite its name this also deletes. The three statements commit separately but use the same now,
// and a failed purge fails the whole call.
base::StatusOr<int64_t> PostgresStore::CountActiveSessions(int64_t now) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  // Expired sessions are dropped here, which the metrics scrape runs now and then.
  Result purge = Run(lease.get(), "purge_sessions", {std::to_string(now)});
  if (!Succeeded(purge.get())) return Fail(lease.get(), "purge sessions", purge.get());
  Result spent = Run(lease.get(), "purge_spent", {std::to_string(now)});
  if (!Succeeded(spent.get())) return Fail(lease.get(), "purge spent tokens", spent.get());
  Result r = Run(lease.get(), "count_sessions", {std::to_string(now)});
  if (!Succeeded(r.get()) || PQntuples(r.get()) != 1) return Fail(lease.get(), "count sessions", r.get());
  return Int(r.get(), 0, 0);
}

// Deletes events older than the cutoff except those that a best score points to, however old they
// are. NOT IN works here because scores.seq cannot be NULL; a single NULL would keep it from
// deleting anything.
base::StatusOr<int64_t> PostgresStore::PruneScoreHistory(int64_t before) {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Run(lease.get(), "prune_history", {std::to_string(before)});
  if (!Succeeded(r.get())) return Fail(lease.get(), "prune score history", r.get());
  return int64_t(std::strtoll(PQcmdTuples(r.get()), nullptr, 10));
}

// Goes through the pool, so it can wait for a free connection or open a new one, and it needs no
// prepared statement.
base::Status PostgresStore::Ping() {
  Lease lease(*this);
  if (!lease.get()) return lease.error();
  Result r = Plain(lease.get(), "SELECT 1");
  if (!Succeeded(r.get())) return Fail(lease.get(), "ping", r.get());
  return base::Status::Ok();
}

}  // namespace server

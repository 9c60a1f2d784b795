/*
 * Runs a prepared statement through a repeatable cycle of reset, bind, step and column reads. Use
 * and Bind return the statement itself so that a query reads as one chain ending in Step. Columns
 * can be read only while the last Step gave SQLITE_ROW.
 */
#include "server/store/sqlite_statement.h"

#include <sqlite3.h>

namespace server {

SqliteStatement::~SqliteStatement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

int SqliteStatement::Prepare(sqlite3* db, std::string_view sql) {
  db_ = db;
  return sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                            nullptr);
}

SqliteStatement& SqliteStatement::Use() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may be bound.
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

int SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  // The extended code is what lets callers tell a unique violation from other constraint failures.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) rc = sqlite3_extended_errcode(db_);
  if (rc != SQLITE_ROW) sqlite3_reset(stmt_);  // a finished statement must not hold a read lock
  return rc;
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
}

int64_t SqliteStatement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string SqliteStatement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  // The size is asked for after the text, since fetching the text may convert the value. NULL
  // comes back as an empty string.
  int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

}  // namespace server

// A prepared SQLite statement, prepared once and reused; every value goes in through a bind,
// never into the SQL text. Use() hands it out reset and unbound for one call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Returns the SQLite result code; on failure the statement stays empty.
  int Prepare(sqlite3* db, std::string_view sql);

  SqliteStatement& Use();  // reset and clear the bindings
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& Bind(int index, int64_t value);
  int Step();    // SQLITE_ROW, SQLITE_DONE or an error code (extended)
  void Reset();  // done reading rows: let go of the read lock

  int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace server

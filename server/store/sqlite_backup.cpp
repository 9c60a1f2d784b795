#include "server/store/sqlite_backup.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

namespace server {
namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

base::Status Failed(const std::string& why) {
  return base::Status::Error(base::StatusCode::Unavailable, "BackupFailed", why);
}

// The integrity check's verdict: "ok", or its first complaint.
std::string IntegrityOf(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(db);
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, sqlite3_finalize);
  if (sqlite3_step(raw) != SQLITE_ROW) return sqlite3_errmsg(db);
  const unsigned char* text = sqlite3_column_text(raw, 0);
  return text ? reinterpret_cast<const char*>(text) : "no answer";
}

}  // namespace

base::StatusOr<BackupResult> BackupSqliteDatabase(const std::string& source, const std::string& target) {
  std::error_code ec;
  if (std::filesystem::exists(target, ec))
    return Failed("The backup file " + target + " exists already; name a new one.");
  if (!std::filesystem::exists(source, ec)) return Failed("There is no database at " + source + ".");

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(source.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Db from(raw);
  if (rc != SQLITE_OK) return Failed("Cannot open the database " + source + ": " + sqlite3_errstr(rc) + ".");
  sqlite3_busy_timeout(from.get(), 5000);  // the server's writes are short: wait for one, do not fail
  raw = nullptr;
  rc = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db to(raw);
  auto fail = [&](const std::string& why) {
    to.reset();
    std::filesystem::remove(target, ec);
    return Failed(why);
  };
  if (rc != SQLITE_OK)
    return fail("Cannot create the backup file " + target + ": " + sqlite3_errstr(rc) + ".");

  sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (!backup) return fail(std::string("Cannot start the backup: ") + sqlite3_errmsg(to.get()) + ".");
  // All pages in one step: one read transaction, so the copy is one moment of the database.
  rc = sqlite3_backup_step(backup, -1);
  BackupResult result;
  result.pages = sqlite3_backup_pagecount(backup);
  int finish = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE || finish != SQLITE_OK)
    return fail(std::string("The backup stopped: ") + sqlite3_errstr(rc != SQLITE_DONE ? rc : finish) + ".");
  // The copy stands on its own: a rollback journal, not the source's WAL mode.
  sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  std::string verdict = IntegrityOf(to.get());
  if (verdict != "ok") return fail("The copy failed its integrity check: " + verdict + ".");
  to.reset();
  result.bytes = int64_t(std::filesystem::file_size(target, ec));
  return result;
}

}  // namespace server

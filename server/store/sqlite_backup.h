// An online copy of a SQLite database: SQLite's backup API copies every page in one read
// transaction, so the copy is the database as it stood at one moment while the server goes on
// writing (WAL mode lets writers run beside the reader). The copy is then checked with
// PRAGMA integrity_check before it counts as made.
#pragma once

#include <string>

#include "base/status.h"

namespace server {

struct BackupResult {
  int64_t pages = 0;
  int64_t bytes = 0;
};

// Copies the database at `source` to `target` (which must not exist yet: an old backup is never
// overwritten by mistake) and checks the copy. On a failure the partial copy is removed.
base::StatusOr<BackupResult> BackupSqliteDatabase(const std::string& source, const std::string& target);

}  // namespace server

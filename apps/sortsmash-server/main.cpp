// sortsmash-server: the hosted services in one process: the room service, and the account service
// and leaderboards over HTTP. Settings come from defaults, --config FILE and the flags.
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/host/server_config.h"
#include "server/host/server_run.h"
#include "server/log/server_log.h"
#include "server/store/sqlite_backup.h"

#ifndef SORTSMASH_VERSION
#define SORTSMASH_VERSION "dev"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("Usage: sortsmash-server [--config FILE] [flags]\n\n%s", server::ServerFlagsHelp().c_str());
      return 0;
    }
    if (a == "--version") {
      std::printf("sortsmash-server %s\n", SORTSMASH_VERSION);
      return 0;
    }
  }

  server::ServerConfig config;
  std::string error;
  if (!server::LoadServerConfig(args, config, error)) {
    // A start that stops here is an error to the journal, not an info line.
    server::LogPlainLine(base::LogLevel::Error, "sortsmash-server: " + error);
    return 2;
  }
  if (!config.backupPath.empty()) {
    const std::string& db = config.settings.http.dbPath;
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) {
      server::LogPlainLine(
          base::LogLevel::Error,
          "sortsmash-server: --backup copies a SQLite database; back up PostgreSQL with pg_dump "
          "(docs/operations.md)");
      return 2;
    }
    auto made = server::BackupSqliteDatabase(db, config.backupPath);
    if (!made.ok()) {
      server::LogPlainLine(base::LogLevel::Error, "sortsmash-server: " + made.status().message);
      return 1;
    }
    std::printf("sortsmash-server: backed up %s to %s (%lld pages, %lld bytes; integrity check ok)\n",
                db.c_str(), config.backupPath.c_str(), static_cast<long long>(made.value().pages),
                static_cast<long long>(made.value().bytes));
    return 0;
  }
  if (config.printConfig) {
    std::fputs(server::RenderSettingsInForce(config).c_str(), stdout);
    return 0;
  }
  // Every HTTP connection is a file descriptor: take all the hard limit allows, not the soft 1024.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  return server::RunServer(config);
}

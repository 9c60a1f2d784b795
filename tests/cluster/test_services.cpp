/*
 * Starts real redis-server and postgres processes for tests and hands back their addresses. Each
 * RedisServer owns its own process, which a test can kill and relaunch, while PostgreSQL is
 * started once per test program and tests are kept apart by a fresh database each. A server that
 * cannot start is reported as a null pointer with the reason in a string. Both destructors let go
 * of the process before deleting its directory.
 */
#include "test_services.h"

#include <libpq-fe.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>

namespace cluster_test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);

// Picks the newest installed version by number, because as text "9" would sort after "16". Returns
// an empty string when no version has initdb.
std::string PostgresBin() {
  std::vector<std::string> versions;
  std::error_code ec;
  // With the error code, a missing directory gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    if (std::filesystem::exists(entry.path() / "bin" / "initdb")) versions.push_back(entry.path().string());
  if (versions.empty()) return {};
  std::sort(versions.begin(), versions.end(), [](const std::string& a, const std::string& b) {
    return std::stoi(std::filesystem::path(a).filename().string()) <
           std::stoi(std::filesystem::path(b).filename().string());
  });
  return versions.back() + "/bin";
}

}  // namespace

std::unique_ptr<RedisServer> RedisServer::Start(std::string& why) {
  auto server = std::unique_ptr<RedisServer>(new RedisServer());
  server->program_ = FindProgram({"redis-server", "/usr/bin/redis-server", "/usr/sbin/redis-server"});
  if (server->program_.empty()) {
    why = "redis-server is not installed (scripts/bootstrap installs it)";
    return nullptr;
  }
  server->dir_ = MakeTempDir("sortsmash-redis");
  server->port_ = FreePort();
  if (!server->Launch()) {
    why = "redis-server did not start on port " + std::to_string(server->port_);
    return nullptr;
  }
  return server;
}

bool RedisServer::Launch() {
  std::string error;
  // Saving is off in both forms, so a relaunch in the same directory finds no old data. "Ex"
  // publishes an event when a key expires, and the raised hz makes Redis look for expired keys
  // more often.
  process_ = ChildProcess::Start(
      {{program_, "--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
        "--dir", dir_, "--notify-keyspace-events", "Ex", "--hz", "50"},
       false,
       SIGTERM},
      error);
  if (!process_) return false;
  // Waiting for this line means a caller can connect as soon as Launch returns. On a timeout the
  // process is dropped, so running() is false.
  if (!process_->WaitForLine("Ready to accept connections", In(kStartTimeout))) {
    process_.reset();
    return false;
  }
  return true;
}

RedisServer::~RedisServer() {
  process_.reset();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

void RedisServer::Kill() {
  if (!process_) return;
  process_->Signal(SIGKILL);
  // The wait lets the old process give up the port before Restart binds it again.
  process_->WaitForExit(In(kStartTimeout));
  process_.reset();
}

// Keeps port_ and dir_, so a url() taken earlier still holds. It also works after Kill, which
// returns at once when nothing runs.
bool RedisServer::Restart() {
  Kill();
  return Launch();
}

// The first outcome is kept either way: after a failure, later calls return null with the same
// reason and do not run initdb again. The caller must not delete the pointer.
PostgresServer* PostgresServer::Shared(std::string& why) {
  static std::unique_ptr<PostgresServer> shared;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto server = std::unique_ptr<PostgresServer>(new PostgresServer());
    if (server->Launch(failure)) shared = std::move(server);
  }
  why = failure;
  return shared.get();
}

bool PostgresServer::Launch(std::string& why) {
  std::string bin = PostgresBin();
  if (bin.empty()) {
    why = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; scripts/bootstrap installs it)";
    return false;
  }
  // PostgreSQL refuses to run as root, so as root it runs as nobody, in a directory nobody owns.
  dir_ = MakeTempDir("sortsmash-pg", true);
  // A subdirectory, because initdb wants an empty data directory and the server's socket goes in
  // dir_ itself.
  std::string data = dir_ + "/data";
  std::string error;
  auto initdb = ChildProcess::Start({{bin + "/initdb", "-D", data, "-U", "sortsmash", "--auth=trust", "-E",
                                      "UTF8", "--locale=C", "--no-sync"},
                                     true,
                                     SIGTERM},
                                    error);
  if (!initdb || !initdb->WaitForExit(In(std::chrono::seconds(60)))) {
    why = "initdb did not finish: " + (initdb ? initdb->Output() : error);
    return false;
  }
  // An initdb that has exited may still have failed, so the version file it writes is the proof of
  // success.
  if (!std::filesystem::exists(data + "/PG_VERSION")) {
    why = "initdb failed: " + initdb->Output();
    return false;
  }
  port_ = FreePort();
  // SIGINT is PostgreSQL's fast shutdown: connections are closed rather than waited for.
  process_ = ChildProcess::Start({{bin + "/postgres", "-D", data, "-k", dir_, "-h", "127.0.0.1", "-p",
                                   std::to_string(port_), "-c", "fsync=off", "-c", "synchronous_commit=off",
                                   "-c", "full_page_writes=off", "-c", "max_connections=200"},
                                  true,
                                  SIGINT},
                                 error);
  if (!process_ || !process_->WaitForLine("ready to accept connections", In(kStartTimeout))) {
    why = "postgres did not start: " + (process_ ? process_->Output() : error);
    process_.reset();
    return false;
  }
  return true;
}

PostgresServer::~PostgresServer() {
  process_.reset();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string PostgresServer::CreateDatabase() {
  std::string base = "postgresql://sortsmash@127.0.0.1:" + std::to_string(port_);
  // The process id and counter keep names distinct: process 4321 gets test_4321_1, then
  // test_4321_2.
  std::string name = "test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  PGconn* conn = PQconnectdb((base + "/postgres").c_str());
  if (PQstatus(conn) == CONNECTION_OK) {
    // The name is made here from digits, never from outside input.
    PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    PQclear(r);
  }
  // libpq needs this even when the connection failed, to free the object.
  PQfinish(conn);
  return base + "/" + name;
}

}  // namespace cluster_test

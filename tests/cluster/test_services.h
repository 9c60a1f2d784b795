// Real Redis and PostgreSQL servers for the cluster tests, each on a free loopback port in a
// temporary directory, started and stopped by PID. A test skips (with the reason) where the
// packages are missing; scripts/bootstrap installs them.
#pragma once

#include <memory>
#include <string>

#include "child_process.h"

namespace cluster_test {

class RedisServer {
 public:
  // Null, with the reason in why, when redis-server is missing or does not come up.
  static std::unique_ptr<RedisServer> Start(std::string& why);
  ~RedisServer();

  int port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  void Kill();     // SIGKILL by PID, as a crash or a pulled cable would
  bool Restart();  // again on the same port, empty
  bool running() const { return process_ != nullptr; }

 private:
  bool Launch();
  std::string program_;
  std::string dir_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

class PostgresServer {
 public:
  // One server for the whole test run, started on first use (initdb takes a second or two).
  // Null, with the reason, when PostgreSQL is missing or does not come up.
  static PostgresServer* Shared(std::string& why);
  ~PostgresServer();

  // A new empty database on the server, as a postgresql:// address.
  std::string CreateDatabase();

 private:
  bool Launch(std::string& why);
  std::string dir_;
  int port_ = 0;
  int databases_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace cluster_test

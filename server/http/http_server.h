// The HTTP side of sortsmash-server: accounts, game-services sign-in, leaderboards, health,
// metrics and a status page, on one port. A library class so that tests and the game run it
// in-process: Start() binds (port 0 picks a free one) and serves on its own threads until Stop().
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/accounts/login_throttle.h"
#include "server/accounts/password_hasher.h"
#include "server/accounts/title_id.h"
#include "server/http/service_probe.h"
#include "server/store/status.h"

namespace httplib {
class Server;
}

namespace server {

class AccountService;
class HashWorkerPool;
class HttpMetrics;
class LeaderboardService;
class Store;

struct HttpServerOptions {
  std::string host = "0.0.0.0";
  int port = 8080;                      // 0: any free port
  std::string dbPath = "sortsmash.db";  // a SQLite file, or a postgresql:// address
  std::string redisUrl;                 // with an address, the login throttle is shared through Redis
  std::string titleId = kDefaultTitleId;
  HashParams hashParams;    // the real cost unless a test asks for less
  size_t hashThreads = 0;   // 0: one per core
  size_t hashQueue = 4096;  // logins waiting for a hash thread beyond this are told to retry
  size_t httpThreads = 0;   // 0: two per core, at least 16
  ThrottleLimits throttle;
  std::string signInKeyFile;            // empty: the sign-in key kept in the database (server_keys.h)
  std::function<int64_t()> nowSeconds;  // Unix seconds; tests inject their own clock
  // The room service's figures and health on /metrics, /healthz and the status page (the hook).
  std::shared_ptr<const ServiceProbe> probe;
};

class HttpServer {
 public:
  explicit HttpServer(HttpServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  Status Start();
  void Stop();  // waits for requests in flight; Start may be called again
  bool running() const { return running_; }
  int port() const { return port_; }
  std::string baseUrl() const;  // http://host:port, with 127.0.0.1 for a wildcard host
  const HttpServerOptions& options() const { return options_; }

 private:
  void AddServiceRoutes();
  std::string RenderMetrics();
  std::string RenderStatusPage();

  HttpServerOptions options_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<PasswordHasher> hasher_;
  std::unique_ptr<HashWorkerPool> pool_;
  std::unique_ptr<LoginThrottle> throttle_;
  std::unique_ptr<AccountService> accounts_;
  std::unique_ptr<LeaderboardService> leaderboard_;
  std::unique_ptr<HttpMetrics> metrics_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> listenEnded_{false};
  int port_ = 0;
  std::chrono::steady_clock::time_point startedAt_;
};

}  // namespace server

// The HTTP side of sortsmash-server: accounts, game-services sign-in, leaderboards and their public
// page, health, metrics and a status page, on one port, plain or TLS. A library class so that tests
// and the game run it in-process: Start() binds (port 0 picks a free one) and serves on its own
// I/O threads until Stop(). Password hashes run on their own bounded pool, never on an I/O thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/status.h"
#include "server/accounts/login_throttle.h"
#include "server/accounts/password_hasher.h"
#include "server/accounts/title_id.h"
#include "server/http/http_limits.h"
#include "server/http/http_request.h"
#include "server/http/http_router.h"
#include "server/http/rooms_admin.h"
#include "server/http/service_probe.h"
#include "server/http/websocket_endpoint.h"

namespace server {

class AccountService;
class EndedTickets;
class HashWorkerPool;
class HttpListener;
class HttpMetrics;
class LeaderboardService;
class Store;
class WebFiles;

// The server app's admin door unless told otherwise: loopback, beside the HTTP port's default.
inline constexpr const char* kDefaultAdminListen = "127.0.0.1:9080";

struct HttpServerOptions {
  std::string host = "0.0.0.0";
  int port = 8080;                      // 0: any free port
  std::string dbPath = "sortsmash.db";  // a SQLite file, or a postgresql:// address
  std::string redisUrl;                 // with an address, the login throttle is shared through Redis
  std::string titleId = kDefaultTitleId;
  HashParams hashParams;    // the real cost unless a test asks for less
  size_t hashThreads = 0;   // 0: one per core this process may use, at most 8 (HashWorkerPool)
  size_t hashQueue = 4096;  // logins waiting for a hash thread beyond this are told to retry
  size_t httpThreads = 0;   // I/O threads holding every connection; 0: half the cores, 2 to 4
  HttpLimits limits;
  std::string tlsCertFile;  // PEM certificate chain; with tlsKeyFile, the service speaks only TLS
  std::string tlsKeyFile;   // PEM private key
  // "CIDR,...": balancers whose PROXY header (v1, v2) or X-Forwarded-For / Forwarded header names
  // the client that the login throttle, the connection cap and the log see; empty: none.
  std::string trustedProxies;
  // Score history (one row per post) older than this many days is removed in the background, the
  // best scores kept; 0 keeps it all.
  int scoreHistoryDays = 0;
  bool accessLog = false;  // every request to the log: method, path, status, client, milliseconds
  // The admin door: HOST:PORT of a second, plain HTTP listener for the host's own tools, with
  // /metrics, the status page, /healthz, the rooms and POST /admin/drain. Empty: none. Keep it on loopback or
  // a private network: it asks for no password.
  std::string adminListen;
  bool publicMetrics = true;      // false: the public port answers /metrics and / with 404
  std::function<void()> onDrain;  // what POST /admin/drain starts (the server app: its SIGTERM path)
  // The rooms the admin door lists and acts on (admin_rooms_http.h); null: none. It must stay
  // alive until Stop.
  RoomsAdmin* roomsAdmin = nullptr;
  ThrottleLimits throttle;
  std::string signInKeyFile;            // empty: the sign-in key kept in the database (server_keys.h)
  std::function<int64_t()> nowSeconds;  // Unix seconds; tests inject their own clock
  // The room service's figures and health on /metrics, /healthz and the status page (the hook).
  std::shared_ptr<const ServiceProbe> probe;
  std::string webRoot;  // the browser game's files, served at /play/; empty: not served
  // The room service's WebSocket door at /rooms (the app wires it to its room server); null: none.
  std::shared_ptr<WebSocketEndpoint> websocket;
};

class HttpServer {
 public:
  explicit HttpServer(HttpServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the store and builds the services and their routes without listening: then Handle
  // answers requests handed over in-process. Start opens the server too when it is not open yet.
  base::Status Open();
  base::Status Start();
  // The WebSocket door the next Start takes (HttpServerOptions::websocket), for an endpoint that
  // can only be made once the server is open.
  void SetWebSocketEndpoint(std::shared_ptr<WebSocketEndpoint> endpoint) {
    options_.websocket = std::move(endpoint);
  }
  // Answers one request as the listener's connections hand it over: `respond` is called once, at
  // once or later from a hash worker. The server must be open.
  void Handle(HttpRequest request, HttpRespond respond);
  // Takes no new connections, answers the requests already read (for up to 5 s, password checks
  // included), then closes every connection; Start may be called again.
  void Stop();
  // A reload of what can change while the server runs: the connection caps and the TLS
  // certificate and key (read again) for new connections. On a failure nothing changes.
  base::Status Reload(const HttpServerOptions& fresh);
  // The rooms the admin door acts on, for a room service made after Open; before Start only.
  void SetRoomsAdmin(RoomsAdmin* admin) { options_.roomsAdmin = admin; }
  bool running() const { return running_; }
  // The key that signs session tickets, for the room service of the same process; empty until Open.
  std::string sessionTicketKey() const;
  // The tickets whose sessions ended before they expire, for the same room service; null until Open.
  std::shared_ptr<EndedTickets> endedTickets() const { return endedTickets_; }
  int port() const { return port_; }
  int adminPort() const { return adminPort_; }  // 0: no admin door
  std::string baseUrl() const;                  // http(s)://host:port, with 127.0.0.1 for a wildcard host
  const HttpServerOptions& options() const { return options_; }

  // For tests: the pool that runs password hashes, and the transport's connection counters.
  HashWorkerPool& hashWorkers() { return *pool_; }
  const HttpMetrics& metrics() const { return *metrics_; }

 private:
  void AddServiceRoutes();
  std::string RenderMetrics();
  std::string RenderStatusPage();

  HttpServerOptions options_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<PasswordHasher> hasher_;
  std::unique_ptr<LoginThrottle> throttle_;
  std::unique_ptr<HttpMetrics> metrics_;
  std::shared_ptr<EndedTickets> endedTickets_;
  std::unique_ptr<AccountService> accounts_;
  std::unique_ptr<LeaderboardService> leaderboard_;
  std::unique_ptr<HttpRouter> router_;
  std::unique_ptr<WebFiles> webFiles_;
  std::unique_ptr<HttpListener> listener_;
  std::unique_ptr<HttpListener> admin_;
  int adminPort_ = 0;
  void StartAdminDoor();
  void HandleAdmin(HttpRequest request, HttpRespond respond);
  std::unique_ptr<HashWorkerPool> pool_;  // its queued checks answer through the listener's connections
  std::atomic<bool> running_{false};
  int port_ = 0;
  std::chrono::steady_clock::time_point startedAt_;
  // The score history's pruning, at start and then hourly while the server runs.
  void PruneLoop();
  std::thread pruner_;
  std::mutex prunerMutex_;
  std::condition_variable prunerWake_;
  bool prunerStop_ = false;
};

}  // namespace server

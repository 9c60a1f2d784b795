/*
 * Puts the HTTP service together and runs it: storage, login and leaderboard services, routes, the
 * public listener and an optional admin listener. Open builds the services in the order they
 * depend on one another, Start calls it and then begins to listen, and Stop takes everything down
 * again so that a later Start can build it anew. A public request passes from the listener to
 * Handle, which parses the target, offers it to the web files and then looks for a route; admin
 * requests go to HandleAdmin, which compares paths itself. Handlers run on listener threads and
 * use the services directly, so those threads must have stopped before the services go. A separate
 * thread deletes old score history while the server runs.
 */
#include "server/http/http_server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "base/usable_cores.h"
#include "server/accounts/account_service.h"
#include "server/accounts/accounts_http.h"
#include "server/accounts/hash_worker_pool.h"
#include "server/accounts/redis_ended_tickets.h"
#include "server/accounts/redis_login_throttle.h"
#include "server/accounts/server_keys.h"
#include "server/http/admin_rooms_http.h"
#include "server/http/html_escape.h"
#include "server/http/http_json.h"
#include "server/http/http_listener.h"
#include "server/http/http_metrics.h"
#include "server/http/process_metrics.h"
#include "server/http/web_files.h"
#include "server/leaderboard/leaderboard_http.h"
#include "server/leaderboard/leaderboard_service.h"
#include "server/log/server_log.h"
#include "server/store/open_store.h"
#include "server/store/postgres_store.h"

namespace server {
namespace {

// How long a stop waits for the requests already read, password checks included, to be answered.
constexpr auto kStopDrain = std::chrono::seconds(5);

// The clock used when the options bring none: whole seconds since the Unix epoch.
int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Fills in the options left unset, so the rest of the code can call the clock and use the thread
// counts without checking them.
HttpServer::HttpServer(HttpServerOptions options) : options_(std::move(options)) {
  if (!options_.nowSeconds) options_.nowSeconds = SystemSeconds;
  int cores = base::UsableCores();
  if (options_.hashThreads == 0) options_.hashThreads = HashWorkerPool::DefaultThreads(cores);
  // Half the cores, but at least 2 and at most 4: one core gives 0 and becomes 2, six give 3,
  // sixteen give 8 and become 4.
  if (options_.httpThreads == 0) options_.httpThreads = std::clamp<size_t>(size_t(cores) / 2, 2, 4);
}

// Stop has to run before the members are destroyed: destroying a std::thread that is still
// joinable ends the process.
HttpServer::~HttpServer() {
  Stop();
}

// Empty before Open has succeeded and again after Stop, since the key is read from the account
// service.
std::string HttpServer::sessionTicketKey() const {
  return accounts_ ? accounts_->signInKey() : std::string();
}

std::string HttpServer::baseUrl() const {
  std::string host = options_.host == "0.0.0.0" || options_.host.empty() ? "127.0.0.1" : options_.host;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  std::string scheme = options_.tlsCertFile.empty() ? "http://" : "https://";
  return scheme + host + ":" + std::to_string(port_);
}

// Builds the services without listening. router_ doubles as the mark that they are open: it is
// created only after the last step that can fail, so a failed Open can be tried again and a second
// call after a success does nothing.
base::Status HttpServer::Open() {
  if (router_) return base::Status::Ok();
  std::string throttleError;
  throttle_ = MakeLoginThrottle(options_.throttle, options_.redisUrl, throttleError);
  if (!throttle_)
    return base::Status::Error(base::StatusCode::InvalidArgument, "InvalidRedisUrl",
                               "--redis: " + throttleError);
  auto opened = OpenStore(options_.dbPath);
  if (!opened.ok()) return opened.status();
  store_ = std::move(opened.value());
  auto keys = LoadServerKeys(*store_, options_.signInKeyFile);
  if (!keys.ok()) {
    // Stop returns early while router_ is null, so a failure at this stage has to let go of the
    // store itself.
    store_.reset();
    return keys.status();
  }
  hasher_ = std::make_unique<PasswordHasher>(options_.hashParams);
  // The last argument names a function of the hasher, not a call to it: the pool gets it to
  // release the memory hashing keeps per thread.
  pool_ = std::make_unique<HashWorkerPool>(options_.hashThreads, options_.hashQueue,
                                           PasswordHasher::ReleaseThreadMemory);
  metrics_ = std::make_unique<HttpMetrics>();
  std::string ticketsError;
  endedTickets_ = MakeEndedTickets(options_.redisUrl, ticketsError);
  if (!endedTickets_) {
    store_.reset();
    return base::Status::Error(base::StatusCode::InvalidArgument, "InvalidRedisUrl",
                               "--redis: " + ticketsError);
  }
  // The service works on the store, hasher, pool and throttle made above, so they have to exist
  // first. The keys are moved into it, which is why the leaderboard below asks accounts_ for the
  // sign-in key instead of reading `keys`.
  accounts_ = std::make_unique<AccountService>(*store_, *hasher_, *pool_, *throttle_, std::move(keys.value()),
                                               options_.nowSeconds, endedTickets_);
  leaderboard_ = std::make_unique<LeaderboardService>(*store_, options_.nowSeconds, accounts_->signInKey(),
                                                      options_.titleId);
  router_ = std::make_unique<HttpRouter>();
  AddServiceRoutes();
  if (!options_.webRoot.empty()) {
    webFiles_ = std::make_unique<WebFiles>(options_.webRoot);
    // A web root without its page is only logged; the services start all the same.
    if (!std::filesystem::is_regular_file(std::filesystem::path(options_.webRoot) / "index.html"))
      LogEvent(base::LogLevel::Warning, "web_root_without_page", {{"web_root", options_.webRoot}});
  }
  // Gives the status page an uptime when only Open is called; Start sets it again once the
  // listener is up.
  startedAt_ = std::chrono::steady_clock::now();
  return base::Status::Ok();
}

// Does nothing when already running, and uses the services as they are if Open was called before.
base::Status HttpServer::Start() {
  if (running_) return base::Status::Ok();
  if (base::Status s = Open(); !s.ok()) return s;
  std::string proxiesError;
  std::optional<TrustedProxies> proxies = TrustedProxies::Parse(options_.trustedProxies, proxiesError);
  if (!proxies) return base::Status::Error(base::StatusCode::InvalidArgument, "InvalidSetting", proxiesError);
  // The values follow the order of the members of HttpListenerOptions. Several neighbours share a
  // type, such as the certificate and key names, so a changed order there could still compile and
  // swap them here.
  HttpListenerOptions listen{options_.host,      options_.port,        options_.httpThreads,
                             options_.limits,    options_.tlsCertFile, options_.tlsKeyFile,
                             options_.websocket, std::move(*proxies)};
  listener_ = std::make_unique<HttpListener>(
      listen,
      [this](HttpRequest request, HttpRespond respond) { Handle(std::move(request), std::move(respond)); },
      metrics_->connections);
  if (base::Status s = listener_->Start(); !s.ok()) {
    // Undoes Open as well, so that the next Start begins from nothing instead of from half a
    // server.
    Stop();
    return s;
  }
  // The option may be 0 for any free port; only the listener knows which one was bound.
  port_ = listener_->port();
  startedAt_ = std::chrono::steady_clock::now();
  running_ = true;
  if (!options_.adminListen.empty()) StartAdminDoor();
  if (options_.scoreHistoryDays > 0) {
    // An earlier Stop left the flag set, and the loop would end before its first pass. No lock is
    // needed, as the thread that reads it does not exist yet.
    prunerStop_ = false;
    pruner_ = std::thread([this] { PruneLoop(); });
  }
  // The database setting can be a URL with a password in it, so it is redacted before it reaches
  // the log.
  LogEvent(base::LogLevel::Info, "http_listening",
           {{"address", options_.host},
            {"port", port_},
            {"tls", !options_.tlsCertFile.empty()},
            {"database", base::RedactUrl(options_.dbPath)},
            {"login_throttle", options_.redisUrl.empty() ? "process" : "redis"}});
  return base::Status::Ok();
}

// The admin door does not stop the start when its port is taken: the players' services matter
// more than the host's tools, and the log says so at error level.
void HttpServer::StartAdminDoor() {
  // Searching from the right finds the port's colon behind a bracketed IPv6 address: "[::1]:9100"
  // splits into "[::1]" and 9100, and the brackets are then taken off for the listener. A bare
  // host without a colon gets port 0, any free port.
  size_t colon = options_.adminListen.rfind(':');
  std::string host =
      colon == std::string::npos ? options_.adminListen : options_.adminListen.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  int port = colon == std::string::npos ? 0 : std::atoi(options_.adminListen.c_str() + colon + 1);
  // The certificate, key and websocket fields keep their defaults, so this door speaks plain HTTP
  // and takes no upgrades. It counts into the same connection statistics as the public listener,
  // so the connection figures cover both.
  HttpListenerOptions listen;
  listen.host = host;
  listen.port = port;
  listen.threads = 1;
  listen.limits = options_.limits;
  admin_ = std::make_unique<HttpListener>(
      listen,
      [this](HttpRequest request, HttpRespond respond) {
        HandleAdmin(std::move(request), std::move(respond));
      },
      metrics_->connections);
  if (base::Status s = admin_->Start(); !s.ok()) {
    LogEvent(base::LogLevel::Error, "admin_listen_failed",
             {{"address", options_.adminListen}, {"reason", s.message}});
    // A null admin_ tells Stop that there is no admin door to close.
    admin_.reset();
    return;
  }
  adminPort_ = admin_->port();
  LogEvent(base::LogLevel::Info, "admin_listening", {{"address", host}, {"port", adminPort_}});
}

// The room tools see the request first, and when they return true the answer is theirs, so nothing
// here may respond as well. What remains is matched by exact method and path, without the router:
// a HEAD request is not treated as a GET here and ends in the 404.
void HttpServer::HandleAdmin(HttpRequest request, HttpRespond respond) {
  if (HandleAdminRooms(options_.roomsAdmin, request, respond)) return;
  // Without a "?" find returns npos and substr keeps the whole target; "/metrics?x=1" becomes
  // "/metrics".
  std::string path = request.target.substr(0, request.target.find('?'));
  HttpResponse res;
  if (request.method == "GET" && path == "/metrics") {
    res.contentType = "text/plain; version=0.0.4";
    res.body = RenderMetrics();
  } else if (request.method == "GET" && path == "/") {
    res.contentType = "text/html; charset=utf-8";
    res.body = RenderStatusPage();
  } else if (request.method == "GET" && path == "/healthz") {
    // Asks the probe alone, unlike the public health route, which also checks the database and
    // Redis.
    ServiceHealth health = options_.probe ? options_.probe->Health() : ServiceHealth{};
    res.status = health.healthy ? 200 : 503;
    res.body = health.healthy ? "ok\n" : health.reason + "\n";
  } else if (request.method == "POST" && path == "/admin/drain") {
    if (!options_.onDrain) {
      res.status = 501;
      res.body = "this server cannot drain\n";
    } else {
      LogEvent(base::LogLevel::Info, "admin_drain", {{"address", request.remoteAddress}});
      // Runs on the listener's thread before the answer is sent, so the 202 goes out only after
      // the callback returns.
      options_.onDrain();
      res.status = 202;
      res.body = "draining\n";
    }
  } else {
    res.status = 404;
    res.body = "not here\n";
  }
  respond(std::move(res));
}

// Prunes once at the start and then hourly until Stop. A failed pass is logged and simply tried
// again at the next one.
void HttpServer::PruneLoop() {
  constexpr auto kEvery = std::chrono::hours(1);
  std::unique_lock lock(prunerMutex_);
  while (!prunerStop_) {
    // The lock is let go during the database work so that Stop can set the flag meanwhile. Stop
    // still waits in join for a pass under way to finish.
    lock.unlock();
    // Rows older than this moment go: with 30 days it lies 2,592,000 seconds back. The cast makes
    // the product 64-bit, since an int would overflow beyond 24,855 days.
    int64_t before = options_.nowSeconds() - int64_t(options_.scoreHistoryDays) * 86400;
    auto removed = store_->PruneScoreHistory(before);
    if (!removed.ok()) {
      LogEvent(base::LogLevel::Warning, "score_history_prune_failed", {{"reason", removed.status().message}});
    } else if (removed.value() > 0) {
      LogEvent(base::LogLevel::Info, "score_history_pruned",
               {{"rows", removed.value()}, {"days", options_.scoreHistoryDays}});
    }
    lock.lock();
    // The predicate is checked before sleeping, so a stop asked for during the pass ends the loop
    // at once instead of an hour later.
    prunerWake_.wait_for(lock, kEvery, [this] { return prunerStop_; });
  }
}

// The order matters throughout: first the threads that use the services, then the services, with
// the store last because the others work on it. It may be called again, or before any Start,
// without effect.
void HttpServer::Stop() {
  if (pruner_.joinable()) {
    {
      std::lock_guard lock(prunerMutex_);
      // Set under the mutex, so the change cannot fall between the loop's check of the flag and
      // its sleep, where the wake-up would be lost.
      prunerStop_ = true;
    }
    prunerWake_.notify_all();
    pruner_.join();
  }
  if (!router_) return;  // neither open nor listening
  // The admin door is closed without a drain. Its handlers read the store, pool and services, so
  // it has to stop before they are reset below.
  if (admin_) {
    admin_->Stop();
    admin_.reset();
    adminPort_ = 0;
  }
  if (listener_) {
    // Draining needs the hash workers and the throttle still alive, because logins already read
    // are answered through them. Only then are the I/O threads stopped, after which no new handler
    // can start.
    listener_->Drain(kStopDrain);
    listener_->Stop();
  }
  pool_.reset();  // queued checks finish; their answers go to connections that no longer read
  // Logins still waiting on others hold answers to connections: let them go while those exist.
  throttle_->TakeWaiting();
  listener_.reset();  // closes every connection
  // The route handlers were given the services below, so they go first. The null router_ also
  // marks the server as closed, letting Open build it again.
  router_.reset();
  leaderboard_.reset();
  accounts_.reset();
  throttle_.reset();
  hasher_.reset();
  store_.reset();
  running_ = false;
}

// Only the two connection caps and the certificate and key names are taken from `fresh`; its other
// settings are ignored until a new start.
base::Status HttpServer::Reload(const HttpServerOptions& fresh) {
  if (!listener_)
    return base::Status::Error(base::StatusCode::Unavailable, "NotRunning",
                               "The HTTP service is not running.");
  // options_ keeps what Start was given: other threads read it, and TLS on or off stays as it was.
  return listener_->Reload(fresh.limits.maxConnections, fresh.limits.maxConnectionsPerAddress,
                           fresh.tlsCertFile, fresh.tlsKeyFile);
}

// Called on the listener's I/O threads, so several calls may run at once. Each path through it
// either answers itself or hands `respond` on to a handler, which may answer later.
void HttpServer::Handle(HttpRequest request, HttpRespond respond) {
  if (!options_.publicMetrics) {
    std::string path = request.target.substr(0, request.target.find('?'));
    if (path == "/metrics" || path == "/")  // on the admin door only
      return respond(ErrorResponse(
          base::Status::Error(base::StatusCode::NotFound, "NotFound", "There is no such resource.")));
  }
  // Wrapping `respond` logs the request when its answer comes, whichever path or thread gives it,
  // so the time includes any wait for a hash worker. The details are copied now because the
  // request may be gone by then, and the path is cut from the target because request.path is not
  // filled in until ParseTarget below.
  if (options_.accessLog) {
    // The path only: a query may carry what is nobody's business in a log.
    respond = [inner = std::move(respond), method = request.method, address = request.remoteAddress,
               path = request.target.substr(0, request.target.find('?')),
               start = std::chrono::steady_clock::now()](HttpResponse response) mutable {
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      LogEvent(base::LogLevel::Info, "http_request",
               {{"method", method},
                {"path", path},
                {"status", response.status},
                {"address", address},
                {"ms", ms}});
      inner(std::move(response));
    };
  }
  std::vector<std::string> segments;
  // Fills the path, the query and the segments that the web files and the router need, so it has
  // to come before both.
  if (!ParseTarget(request.target, request.path, segments, request.query))
    return respond(ErrorResponse(InvalidParams("The request target could not be read.")));
  // The web files choose before the router: a path they take never reaches a route, whatever its
  // method.
  if (webFiles_ && WebFiles::Takes(request.path)) return respond(webFiles_->Serve(request, segments));
  // Only the lookup sees GET; the request keeps its own method, so a handler can still tell that
  // it was a HEAD.
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const HttpHandler* handler = router_->Find(method, segments, request.pathParams);
  // The router does not say whether the path or the method failed to match, so a known path with
  // an unknown method gets a 404 too.
  if (!handler)
    return respond(ErrorResponse(
        base::Status::Error(base::StatusCode::NotFound, "NotFound", "There is no such resource.")));
  // The handler gets a copy of `respond`, which leaves this one usable in the catch. Only what is
  // thrown before the handler returns arrives here; work it passed to another thread must report
  // its own failures. The exception's text goes to the log, while the client gets a general
  // message.
  try {
    (*handler)(request, respond);
  } catch (const std::exception& e) {
    LogEvent(base::LogLevel::Error, "http_handler_failed", {{"path", request.path}, {"reason", e.what()}});
    respond(ErrorResponse(base::Status::Error(base::StatusCode::Internal, "InternalError",
                                              "The server could not complete the request.")));
  }
}

// The handlers keep using the services and metrics passed here, so call this after Open has built
// them.
void HttpServer::AddServiceRoutes() {
  AddAccountRoutes(*router_, *accounts_, *metrics_, options_.titleId);
  AddLeaderboardRoutes(*router_, *leaderboard_, *metrics_);
  router_->Add("GET", "/healthz",
               Timed(*metrics_, "/healthz", Sync([this](const HttpRequest&, HttpResponse& res) {
                 // The checks run from the probe to the database to Redis, each only while all is
                 // well so far; the first failure gives the reason.
                 ServiceHealth health = options_.probe ? options_.probe->Health() : ServiceHealth{};
                 // Scores and logins fail without the database or Redis: a balancer should know.
                 if (health.healthy && !store_->Ping().ok()) health = {false, "database: unreachable"};
                 // BackendUp is an optional: it equals false only when it holds false, so a
                 // throttle with no Redis behind it, which holds nothing, stays healthy.
                 if (health.healthy && throttle_->BackendUp() == false)
                   health = {false, "redis: unreachable"};
                 res.status = health.healthy ? 200 : 503;
                 res.body = health.healthy ? "ok\n" : health.reason + "\n";
               })));
  // Not wrapped in Timed, so reading the metrics does not add to the request counts they show.
  router_->Add("GET", "/metrics", Sync([this](const HttpRequest&, HttpResponse& res) {
                 res.contentType = "text/plain; version=0.0.4";
                 res.body = RenderMetrics();
               }));
  router_->Add("GET", "/", Timed(*metrics_, "/", Sync([this](const HttpRequest&, HttpResponse& res) {
                 res.contentType = "text/html; charset=utf-8";
                 res.body = RenderStatusPage();
               })));
}

// Joins the request families with gauges read at this moment. Each call queries the database for
// the accounts, the sessions and a ping, so it costs more than reading counters.
std::string HttpServer::RenderMetrics() {
  std::ostringstream out;
  out << metrics_->Render();
  auto accounts = store_->CountAccounts();
  auto sessions = store_->CountActiveSessions(options_.nowSeconds());
  // A failed count is written as -1, so the other metrics still come through when the database is
  // down and the value cannot be mistaken for zero accounts.
  out << "# HELP sortsmash_accounts Registered player accounts.\n# TYPE sortsmash_accounts gauge\n"
      << "sortsmash_accounts " << (accounts.ok() ? accounts.value() : -1) << "\n";
  out << "# HELP sortsmash_logins_total Logins by outcome.\n# TYPE sortsmash_logins_total counter\n"
      << "sortsmash_logins_total{result=\"success\"} " << accounts_->loginSuccesses() << "\n"
      << "sortsmash_logins_total{result=\"failure\"} " << accounts_->loginFailures() << "\n";
  out << "# HELP sortsmash_password_checks_total Passwords checked against a stored hash (or a dummy one "
         "for an unknown name) at login, and of older accounts a game-services player links.\n"
         "# TYPE sortsmash_password_checks_total counter\n"
      << "sortsmash_password_checks_total " << accounts_->passwordChecks() << "\n";
  out << "# HELP sortsmash_registrations_total Accounts created since start.\n"
         "# TYPE sortsmash_registrations_total counter\n"
      << "sortsmash_registrations_total " << accounts_->registrations() << "\n";
  out << "# HELP sortsmash_active_sessions Unexpired login and sign-in sessions.\n"
         "# TYPE sortsmash_active_sessions gauge\n"
      << "sortsmash_active_sessions " << (sessions.ok() ? sessions.value() : -1) << "\n";
  out << "# HELP sortsmash_hash_queue Password hashes waiting for a worker.\n# TYPE sortsmash_hash_queue "
         "gauge\n"
      << "sortsmash_hash_queue " << pool_->queued() << "\n";
  out << "# HELP sortsmash_logins_waiting Logins waiting for others of the same name or address to end.\n"
         "# TYPE sortsmash_logins_waiting gauge\n"
      << "sortsmash_logins_waiting " << throttle_->waiting() << "\n";
  out << "# HELP sortsmash_database_up 1 while the database answers.\n# TYPE sortsmash_database_up gauge\n"
      << "sortsmash_database_up " << (store_->Ping().ok() ? 1 : 0) << "\n";
  // The whole family is left out when the throttle has no Redis, so a 0 always means a Redis that
  // does not answer.
  if (std::optional<bool> redis = throttle_->BackendUp())
    out << "# HELP sortsmash_redis_up 1 while the shared Redis answers.\n# TYPE sortsmash_redis_up gauge\n"
        << "sortsmash_redis_up " << (*redis ? 1 : 0) << "\n";
  out << ProcessMetricsText(SORTSMASH_VERSION);
  if (options_.probe) out << options_.probe->MetricsText();
  return out.str();
}

// Reads the same sources as the metrics, for a person instead of a scraper; here too -1 stands for
// a count that failed.
std::string HttpServer::RenderStatusPage() {
  auto accounts = store_->CountAccounts();
  auto sessions = store_->CountActiveSessions(options_.nowSeconds());
  // The steady clock keeps the uptime right when the system time is changed.
  auto up = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - startedAt_);
  std::ostringstream out;
  out << "<!doctype html><html><head><meta charset=\"utf-8\"><title>sortsmash-server</title></head><body>"
      << "<h1>sortsmash-server</h1><table>"
      << "<tr><td>Title</td><td>" << HtmlEscape(options_.titleId) << "</td></tr>"
      << "<tr><td>Up for</td><td>" << up.count() << " s</td></tr>"
      << "<tr><td>Accounts</td><td>" << (accounts.ok() ? accounts.value() : -1) << "</td></tr>"
      << "<tr><td>Active sessions</td><td>" << (sessions.ok() ? sessions.value() : -1) << "</td></tr>"
      << "<tr><td>Logins</td><td>" << accounts_->loginSuccesses() << " ok, " << accounts_->loginFailures()
      << " failed</td></tr>";
  // Labels and values from the probe are plain text and are escaped here, so a probe must not
  // escape them itself or the page would show the entities.
  if (options_.probe)
    for (const auto& [label, value] : options_.probe->StatusRows())
      out << "<tr><td>" << HtmlEscape(label) << "</td><td>" << HtmlEscape(value) << "</td></tr>";
  out << "</table>"
      << "<p><a href=\"/metrics\">metrics</a> &middot; <a href=\"/healthz\">health</a></p></body></html>";
  return out.str();
}

}  // namespace server

#include "server/http/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "server/accounts/account_service.h"
#include "server/accounts/accounts_http.h"
#include "server/accounts/hash_worker_pool.h"
#include "server/accounts/redis_login_throttle.h"
#include "server/accounts/server_keys.h"
#include "server/http/http_json.h"
#include "server/http/http_metrics.h"
#include "server/leaderboard/leaderboard_http.h"
#include "server/leaderboard/leaderboard_service.h"
#include "server/store/open_store.h"
#include "server/store/postgres_store.h"
#include "server/store/server_log.h"

namespace server {
namespace {

int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Answers that httplib makes itself (no route, body too large) get the API's error shape too.
void FillTransportError(const httplib::Request&, httplib::Response& res) {
  if (!res.body.empty()) return;
  if (res.status == 413) {
    SendError(res, InvalidParams("The request body is over 16 KiB."));
    res.status = 413;
  } else if (res.status == 404 || res.status == 405) {
    SendError(res, Status::Error(StatusCode::NotFound, "NotFound", "There is no such resource."));
    res.status = 404;
  } else {
    SendError(res, InvalidParams("The request could not be read."));
  }
}

}  // namespace

HttpServer::HttpServer(HttpServerOptions options) : options_(std::move(options)) {
  if (!options_.nowSeconds) options_.nowSeconds = SystemSeconds;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (options_.hashThreads == 0) options_.hashThreads = cores;
  if (options_.httpThreads == 0) options_.httpThreads = std::max<size_t>(16, 2 * cores);
}

HttpServer::~HttpServer() {
  Stop();
}

std::string HttpServer::baseUrl() const {
  std::string host = options_.host == "0.0.0.0" || options_.host.empty() ? "127.0.0.1" : options_.host;
  return "http://" + host + ":" + std::to_string(port_);
}

Status HttpServer::Start() {
  if (running_) return Status::Ok();
  std::string throttleError;
  throttle_ = MakeLoginThrottle(options_.throttle, options_.redisUrl, throttleError);
  if (!throttle_)
    return Status::Error(StatusCode::InvalidArgument, "InvalidRedisUrl", "--redis: " + throttleError);
  auto opened = OpenStore(options_.dbPath);
  if (!opened.ok()) return opened.status();
  store_ = std::move(opened.value());
  auto keys = LoadServerKeys(*store_, options_.signInKeyFile);
  if (!keys.ok()) {
    store_.reset();
    return keys.status();
  }
  hasher_ = std::make_unique<PasswordHasher>(options_.hashParams);
  pool_ = std::make_unique<HashWorkerPool>(options_.hashThreads, options_.hashQueue);
  accounts_ = std::make_unique<AccountService>(*store_, *hasher_, *pool_, *throttle_, std::move(keys.value()),
                                               options_.nowSeconds);
  leaderboard_ = std::make_unique<LeaderboardService>(*store_, options_.nowSeconds);
  metrics_ = std::make_unique<HttpMetrics>();

  http_ = std::make_unique<httplib::Server>();
  size_t httpThreads = options_.httpThreads;
  http_->new_task_queue = [httpThreads] { return new httplib::ThreadPool(httpThreads); };
  http_->set_payload_max_length(kMaxBodyBytes);
  http_->set_keep_alive_max_count(10000);
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_error_handler(FillTransportError);
  // httplib's default also sets SO_REUSEPORT, which lets a second server bind a busy port and
  // silently take half of its connections; a busy port must be an error instead.
  auto listenSocket = std::make_shared<int>(-1);
  http_->set_socket_options([listenSocket](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    *listenSocket = sock;
  });
  // Small answers go out at once instead of waiting on the peer's delayed acknowledgement.
  http_->set_tcp_nodelay(true);
  AddServiceRoutes();

  port_ = options_.port == 0 ? http_->bind_to_any_port(options_.host)
                             : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port_ <= 0) {
    http_.reset();
    return Status::Error(StatusCode::Unavailable, "PortUnavailable",
                         "Cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ".");
  }
  // httplib listens with a backlog of 5, so a burst of logins would see connections dropped and
  // retried for seconds; listening again on the bound socket raises it.
  if (*listenSocket >= 0) ::listen(*listenSocket, SOMAXCONN);
  startedAt_ = std::chrono::steady_clock::now();
  running_ = true;
  listenEnded_ = false;
  thread_ = std::thread([this] {
    http_->listen_after_bind();
    listenEnded_ = true;
  });
  // A stop() that came before the loop began would be lost, so Start returns once it runs.
  while (!http_->is_running() && !listenEnded_) std::this_thread::yield();
  LogEvent(LogLevel::Info, "http_listening",
           {{"address", options_.host},
            {"port", port_},
            {"database", RedactUrl(options_.dbPath)},
            {"login_throttle", options_.redisUrl.empty() ? "process" : "redis"}});
  return Status::Ok();
}

void HttpServer::Stop() {
  if (!running_) return;
  http_->stop();
  if (thread_.joinable()) thread_.join();
  running_ = false;
  http_.reset();
  leaderboard_.reset();
  accounts_.reset();
  pool_.reset();
  store_.reset();
}

void HttpServer::AddServiceRoutes() {
  AddAccountRoutes(*http_, *accounts_, *metrics_, options_.titleId);
  AddLeaderboardRoutes(*http_, *leaderboard_, *metrics_);
  http_->Get("/healthz",
             Timed(*metrics_, "/healthz", [this](const httplib::Request&, httplib::Response& res) {
               ServiceHealth health = options_.probe ? options_.probe->Health() : ServiceHealth{};
               res.status = health.healthy ? 200 : 503;
               res.set_content(health.healthy ? "ok\n" : health.reason + "\n", "text/plain");
             }));
  http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(RenderMetrics(), "text/plain; version=0.0.4");
  });
  http_->Get("/", Timed(*metrics_, "/", [this](const httplib::Request&, httplib::Response& res) {
               res.set_content(RenderStatusPage(), "text/html; charset=utf-8");
             }));
}

std::string HttpServer::RenderMetrics() {
  std::ostringstream out;
  out << metrics_->Render();
  auto accounts = store_->CountAccounts();
  auto sessions = store_->CountActiveSessions(options_.nowSeconds());
  out << "# HELP sortsmash_accounts Registered player accounts.\n# TYPE sortsmash_accounts gauge\n"
      << "sortsmash_accounts " << (accounts.ok() ? accounts.value() : -1) << "\n";
  out << "# HELP sortsmash_logins_total Logins by outcome.\n# TYPE sortsmash_logins_total counter\n"
      << "sortsmash_logins_total{result=\"success\"} " << accounts_->loginSuccesses() << "\n"
      << "sortsmash_logins_total{result=\"failure\"} " << accounts_->loginFailures() << "\n";
  out << "# HELP sortsmash_registrations_total Accounts created since start.\n"
         "# TYPE sortsmash_registrations_total counter\n"
      << "sortsmash_registrations_total " << accounts_->registrations() << "\n";
  out << "# HELP sortsmash_active_sessions Unexpired login and sign-in sessions.\n"
         "# TYPE sortsmash_active_sessions gauge\n"
      << "sortsmash_active_sessions " << (sessions.ok() ? sessions.value() : -1) << "\n";
  out << "# HELP sortsmash_hash_queue Password hashes waiting for a worker.\n# TYPE sortsmash_hash_queue "
         "gauge\n"
      << "sortsmash_hash_queue " << pool_->queued() << "\n";
  if (options_.probe) out << options_.probe->MetricsText();
  return out.str();
}

std::string HttpServer::RenderStatusPage() {
  auto accounts = store_->CountAccounts();
  auto sessions = store_->CountActiveSessions(options_.nowSeconds());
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
  if (options_.probe)
    for (const auto& [label, value] : options_.probe->StatusRows())
      out << "<tr><td>" << HtmlEscape(label) << "</td><td>" << HtmlEscape(value) << "</td></tr>";
  out << "</table>"
      << "<p><a href=\"/metrics\">metrics</a> &middot; <a href=\"/healthz\">health</a></p></body></html>";
  return out.str();
}

}  // namespace server

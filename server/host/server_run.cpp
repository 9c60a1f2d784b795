#include "server/host/server_run.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "server/host/server_reload.h"
#include "server/host/service_notify.h"
#include "server/http/http_server.h"
#include "server/log/server_log.h"
#include "server/rooms/room_service_probe.h"
#include "server/rooms/room_websocket.h"
#include "server/rooms/rooms_server_main.h"

#ifndef SORTSMASH_VERSION
#define SORTSMASH_VERSION "dev"
#endif

namespace server {
namespace {

const char* SignalName(int signal) {
  return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "other";
}

// Ends the process at once on a second stop signal or when the stop takes longer than `timeout`.
void StartStopWatchdog(sigset_t signals, std::chrono::milliseconds timeout) {
  std::thread([signals, timeout] {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int got = -1;
    while (got < 0) {
      auto left =
          std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                    static_cast<long>(left.count() % 1'000'000'000)};
      got = sigtimedwait(&signals, nullptr, &wait);
      if (got < 0 && errno != EINTR) break;
    }
    if (got > 0) {
      LogEvent(base::LogLevel::Warning, "stop_forced",
               {{"reason", "second_signal"}, {"signal", SignalName(got)}});
    } else {
      LogEvent(base::LogLevel::Warning, "stop_forced",
               {{"reason", "timeout"}, {"timeout_ms", timeout.count()}});
    }
    _exit(1);
  }).detach();
}

std::string Joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) out += (out.empty() ? "" : ",") + k;
  return out.empty() ? "none" : out;
}

// SIGHUP: the file and flags read again; what a running server can take is applied, and
// `current` then holds it, so that the next reload compares with what is in force.
void Reload(ServerConfig& current, rooms::RoomServer& rooms, HttpServer& http) {
  NotifyServiceManager("RELOADING=1");
  ServerConfig fresh;
  std::string error;
  if (!LoadServerConfig(current.args, fresh, error)) {
    LogEvent(base::LogLevel::Error, "reload_failed", {{"reason", error}, {"kept", "the settings in force"}});
    NotifyServiceManager("READY=1");
    return;
  }
  ReloadPlan plan = PlanReload(current, fresh);
  if (base::Status s = http.Reload(fresh.settings.http); !s.ok()) {
    LogEvent(base::LogLevel::Error, "reload_failed",
             {{"reason", s.message}, {"kept", "the settings in force"}});
    NotifyServiceManager("READY=1");
    return;
  }
  const ServerSettings& next = fresh.settings;
  ServerSettings& now = current.settings;
  now.host.logFormat = next.host.logFormat;
  SetLogFormat(now.host.logFormat);
  now.http.limits.maxConnections = next.http.limits.maxConnections;
  now.http.limits.maxConnectionsPerAddress = next.http.limits.maxConnectionsPerAddress;
  now.http.tlsCertFile = next.http.tlsCertFile;
  now.http.tlsKeyFile = next.http.tlsKeyFile;
  now.rooms.service.messagesPerSecond = next.rooms.service.messagesPerSecond;
  now.rooms.service.messageBurst = next.rooms.service.messageBurst;
  now.rooms.service.maxPlayersPerRoom = next.rooms.service.maxPlayersPerRoom;
  rooms.UpdateLimits(now.rooms.service.messagesPerSecond, now.rooms.service.messageBurst,
                     now.rooms.service.maxPlayersPerRoom);
  now.host.drainTimeout = next.host.drainTimeout;
  now.host.stopTimeout = next.host.stopTimeout;
  for (SettingInForce& s : current.inForce) {
    if (!IsLiveSetting(s.key)) continue;
    for (const SettingInForce& f : fresh.inForce)
      if (f.key == s.key) s = f;
  }
  LogEvent(plan.restart.empty() ? base::LogLevel::Info : base::LogLevel::Warning, "config_reloaded",
           {{"changed", Joined(plan.live)}, {"restart_needed", Joined(plan.restart)}});
  NotifyServiceManager("READY=1");
}

}  // namespace

int RunServer(const ServerConfig& startConfig) {
  ServerConfig config = startConfig;  // a reload changes what is in force
  const ServerSettings& settings = config.settings;
  SetLogFormat(settings.host.logFormat);

  // Stop signals are taken by sigwait below; blocked before any service thread starts so that none
  // of them gets one.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigset_t waited = stopSignals;  // and SIGHUP, the reload
  sigaddset(&waited, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &waited, nullptr);

  LogEvent(
      base::LogLevel::Info, "server_starting",
      {{"version", SORTSMASH_VERSION}, {"config", config.configPath.empty() ? "none" : config.configPath}});
  rooms::RoomServerOptions roomsOptions = settings.rooms;
  auto metrics = std::make_shared<rooms::RoomMetrics>();
  roomsOptions.metrics = metrics;
  HttpServerOptions httpOptions = settings.http;
  // POST /admin/drain takes the same road as systemctl stop.
  httpOptions.onDrain = [] { kill(getpid(), SIGTERM); };
  httpOptions.probe = std::make_shared<rooms::RoomServiceProbe>(metrics, settings.host.roomsStall);
  HttpServer http(httpOptions);
  // Opened first (the store and the server's keys, no port yet): the room service checks the
  // session tickets the account service signs, with the same key.
  if (base::Status s = http.Open(); !s.ok()) {
    LogEvent(base::LogLevel::Error, "start_failed", {{"service", "http"}, {"reason", s.message}});
    return 1;
  }
  roomsOptions.service.ticketKey = http.sessionTicketKey();
  roomsOptions.service.endedTickets = http.endedTickets();
  std::string error;
  auto rooms = rooms::StartRooms(roomsOptions, error);
  if (!rooms) {
    LogEvent(base::LogLevel::Error, "start_failed", {{"service", "rooms"}, {"reason", error}});
    return 1;
  }
  http.SetRoomsAdmin(rooms.get());
  // Browsers reach the room service over WebSocket on the HTTP port; the rooms exist only now.
  rooms::RoomWebSocketOptions websocketOptions;
  websocketOptions.idleTimeout = std::chrono::milliseconds(roomsOptions.peerTimeoutMs);
  http.SetWebSocketEndpoint(std::make_shared<rooms::RoomWebSocketEndpoint>(*rooms, websocketOptions));
  if (base::Status s = http.Start(); !s.ok()) {
    LogEvent(base::LogLevel::Error, "start_failed", {{"service", "http"}, {"reason", s.message}});
    rooms->Stop();
    return 1;
  }
  NotifyServiceManager("READY=1");
  LogEvent(base::LogLevel::Info, "server_started",
           {{"rooms_port", rooms->port()}, {"http_port", http.port()}});

  int signal = 0;
  for (;;) {
    sigwait(&waited, &signal);
    if (signal != SIGHUP) break;
    Reload(config, *rooms, http);
  }
  auto stopStart = std::chrono::steady_clock::now();
  NotifyServiceManager("STOPPING=1");
  const auto drain = settings.host.drainTimeout;
  LogEvent(base::LogLevel::Info, "server_stopping",
           {{"signal", SignalName(signal)},
            {"drain_timeout_s", drain.count()},
            {"timeout_ms", settings.host.stopTimeout.count()}});
  StartStopWatchdog(stopSignals, drain + settings.host.stopTimeout);
  // The games first, with the HTTP port still answering (/healthz says "draining", scores of the
  // games that end are posted); then the goodbye, waited for at most half the stop bound.
  rooms->BeginDrain(drain, settings.host.stopTimeout / 2);
  rooms->Stop();
  http.Stop();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopStart).count();
  LogEvent(base::LogLevel::Info, "server_stopped", {{"seconds", seconds}});
  return 0;
}

}  // namespace server

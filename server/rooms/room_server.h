// The room service on ENet: one or more UDP hosts (ENet allows 4,095 peers on one) served by one
// loop. Start runs the loop on its own thread (tests, benches); the server app uses it the same way.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/rooms/lobby_directory_factory.h"
#include "server/rooms/room_metrics.h"
#include "server/rooms/room_service.h"

namespace rooms {

struct RoomServerOptions {
  std::string bindAddress = "0.0.0.0";
  uint16_t port = 5055;  // 0: any free port (tests)
  int hostCount = 1;     // hosts on port, port + 1, ...
  int maxPeersPerHost = 4095;
  // ENet drops a peer whose reliable messages go unacknowledged this long (milliseconds).
  uint32_t peerTimeoutMs = 10000;
  uint32_t peerTimeoutMinimumMs = 5000;
  uint32_t pingIntervalMs = 500;  // keeps the timeout running on quiet peers
  int pollTimeoutMs = 5;          // longest wait for traffic; also how soon Stop takes effect
  // Under load a pass of the loop starts at most this often. Each pass walks every peer slot of
  // every host (ENet's send loop), so passes per event would cost far more than the events.
  int busyPassIntervalUs = 1000;
  int maxServiceRoundsPerPass = 1;  // service calls per host in one pass while datagrams wait
  // Socket buffers of each host (bytes; the kernel caps them at net.core.rmem_max / wmem_max).
  // A burst larger than the receive buffer is dropped by the kernel and costs ENet a resend.
  int socketBufferBytes = 4 * 1024 * 1024;
  RoomServiceOptions service;
  std::shared_ptr<RoomMetrics> metrics;  // null: the server makes its own
  LobbyOptions lobby;  // with a Redis address, one lobby across every process that shares it
};

class RoomServer {
 public:
  explicit RoomServer(RoomServerOptions options);
  ~RoomServer();  // stops
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds every host and starts serving on a thread. False, with the reason, if a port is taken.
  bool Start(std::string* error = nullptr);
  // Stops at once (a last goodbye to every client, not waited for), or, after BeginDrain, waits
  // for the drain to end.
  void Stop();
  // Going away: newcomers are turned back, no room is created or joined, and every client is told
  // (disconnect data ShuttingDown) after what was queued for it; the loop ends once all have
  // acknowledged, or after `grace`. Returns at once.
  void BeginDrain(std::chrono::milliseconds grace);
  bool running() const { return thread_.joinable(); }

  uint16_t port() const { return ports_.empty() ? 0 : ports_.front(); }
  const std::vector<uint16_t>& ports() const { return ports_; }
  size_t sessionCount() const { return sessions_.load(); }
  std::shared_ptr<RoomMetrics> metrics() const { return metrics_; }

 private:
  struct Impl;
  void Loop();
  void HandleEvent(Impl& impl, struct _ENetEvent& event);

  RoomServerOptions options_;
  std::unique_ptr<Impl> impl_;
  std::vector<uint16_t> ports_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> sessions_{0};
  std::shared_ptr<RoomMetrics> metrics_;
  // Drain: asked by BeginDrain, carried out by the loop.
  std::atomic<bool> drainRequested_{false};
  std::atomic<int64_t> drainGraceMs_{0};
  bool StartDrainIfAsked(Impl& impl);  // true while draining
  bool draining_ = false;              // loop thread only
  std::chrono::steady_clock::time_point drainDeadline_;
};

}  // namespace rooms

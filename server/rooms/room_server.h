// The room service on ENet: one or more UDP hosts (ENet allows 4,095 peers on one) served by one
// loop. Start runs the loop on its own thread (tests, benches); the server app uses it the same way.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/rooms/lobby_directory_factory.h"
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
  void Stop();
  bool running() const { return thread_.joinable(); }

  uint16_t port() const { return ports_.empty() ? 0 : ports_.front(); }
  const std::vector<uint16_t>& ports() const { return ports_; }
  size_t sessionCount() const { return sessions_.load(); }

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
};

}  // namespace rooms

// The room service on ENet: one or more shards, each a loop thread with its own UDP hosts (ENet
// allows 4,095 peers on one) and its own rooms. A room belongs to one shard's thread; a client
// that asks one shard for another shard's room is told where it is served (RoomServedElsewhere)
// and moves there. The room names and the lobby lists they share go through one RoomDirectory.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/http/rooms_admin.h"
#include "server/rooms/lobby_directory_factory.h"
#include "server/rooms/room_links.h"
#include "server/rooms/room_metrics.h"
#include "server/rooms/room_service.h"

namespace rooms {

struct RoomServerOptions {
  std::string bindAddress = "0.0.0.0";
  uint16_t port = 5055;  // 0: any free port (tests)
  int threads = 1;       // loop threads (shards); each serves its own rooms
  int hostCount = 1;     // hosts on port, port + 1, ...; at least one per thread, dealt out in turn
  // Connections a host takes; it keeps one slot more, through which a newcomer beyond them is told
  // the server is full (disconnect data ServerFull) instead of hearing nothing.
  int maxPeersPerHost = 4094;
  // ENet drops a peer whose reliable messages go unacknowledged this long (milliseconds).
  uint32_t peerTimeoutMs = 10000;
  uint32_t peerTimeoutMinimumMs = 5000;
  uint32_t pingIntervalMs = 500;  // keeps the timeout running on quiet peers
  int pollTimeoutMs = 5;          // longest wait for traffic; also how soon Stop takes effect
  // Under load a pass of the loop starts at most this often. Each pass walks every peer slot of
  // every host (ENet's send loop) and sends each peer one datagram with all that is queued for it.
  // 2 ms measured best at one core's limit (11,000 players: 1 ms and 0.5 ms passes saturated the
  // core, 2 ms held at 94 %); it adds about a millisecond to a copy's way.
  int busyPassIntervalUs = 2000;
  int maxServiceRoundsPerPass = 1;  // service calls per host in one pass while datagrams wait
  // Hand out each datagram's events while ENet reads the next one, so that the copies they cause
  // leave in the same service call as the acknowledgements of what caused them: one datagram per
  // peer instead of an acknowledgement now and the copies in the next pass.
  bool dispatchWhileReading = true;
  // Socket buffers of each host (bytes; the kernel caps them at net.core.rmem_max / wmem_max).
  // A burst larger than the receive buffer is dropped by the kernel and costs ENet a resend.
  int socketBufferBytes = 4 * 1024 * 1024;
  // A thread keeps the new rooms asked of it until it holds this many more than the emptiest.
  size_t roomBalanceSlack = RoomDirectory::kBalanceSlack;
  RoomServiceOptions service;            // with several threads, service.log is called from each of them
  std::shared_ptr<RoomMetrics> metrics;  // null: the server makes its own; every thread counts in it
  // With a Redis address, one lobby across every process that shares it; each thread has its own
  // connection to it.
  LobbyOptions lobby;
};

// What the loops counted since Start, summed over the shards; safe to read from any thread. The
// first five are the metrics' (also on /metrics), the rest ENet's and the kernel's.
struct RoomServerCounters {
  uint64_t unreadableDatagrams = 0;         // dropped unread: over 4,096 bytes, or empty
  uint64_t serviceErrors = 0;               // negative results of enet_host_service (the pass went on)
  uint64_t oversizeMessages = 0;            // peers refused and disconnected for a packet over the limit
  uint64_t unknownSenderDatagrams = 0;      // dropped before ENet: naming no live peer from its address
  uint64_t misbehavingSenderDatagrams = 0;  // the same, and connects, from an address flooding them
  uint64_t datagramsSent = 0;               // ENet's counts of UDP datagrams
  uint64_t datagramsReceived = 0;
  uint64_t socketDrops = 0;  // datagrams the kernel dropped at the hosts' sockets (full receive buffer)
};

class RoomServer final : public server::RoomsAdmin {
 public:
  explicit RoomServer(RoomServerOptions options);
  ~RoomServer() override;  // stops
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds every host and starts serving, one thread per shard. False, with the reason, if a port
  // is taken.
  bool Start(std::string* error = nullptr);
  // Stops at once (a last goodbye to every client, not waited for), or, after BeginDrain, waits
  // for the drain to end.
  void Stop();
  // Going away: newcomers are turned back, no room is created or joined. For up to `games` the
  // players in rooms play on, told in how many seconds the server goes (code 23); everyone else,
  // and each player who leaves a room, is disconnected (data ShuttingDown). Then every client left
  // is told the same after what was queued for it, and each loop ends once all its clients have
  // acknowledged, or after `grace`. Returns at once.
  void BeginDrain(std::chrono::milliseconds games, std::chrono::milliseconds grace);
  void BeginDrain(std::chrono::milliseconds grace) { BeginDrain(std::chrono::milliseconds(0), grace); }
  // Limits a reload may change while the loops run; each loop takes them at its next pass.
  void UpdateLimits(double messagesPerSecond, double messageBurst, uint8_t maxPlayersPerRoom);
  bool running() const { return !shards_.empty(); }

  uint16_t port() const { return ports_.empty() ? 0 : ports_.front(); }
  const std::vector<uint16_t>& ports() const { return ports_; }
  size_t sessionCount() const;
  int threadCount() const { return int(shards_.size()); }
  RoomServerCounters counters() const;

  std::shared_ptr<RoomMetrics> metrics() const { return metrics_; }

  // The admin door's: safe from any thread; answered from the loops' threads, within a pass.
  // Each loop lists and acts on its own rooms; in a cluster, this process's rooms only.
  void ListRooms(std::function<void(std::optional<std::vector<server::AdminRoom>>)> done) override;
  void CloseRoom(server::AdminRoomRef room, std::function<void(server::AdminResult)> done) override;
  void RemovePlayer(server::AdminRoomRef room, int32_t actor,
                    std::function<void(server::AdminResult)> done) override;

  // Where a client of another transport (WebSocket) is served, from any thread: the loop thread
  // whose hosts include `port`, or for port 0 or a port of none of them the thread with the fewest
  // sessions. Null when the server is not running.
  std::shared_ptr<RoomLinks> LinksForPort(uint16_t port) const;

  struct Shard;  // one loop's hosts, peers and rooms; defined where the loop is

 private:
  void Loop(Shard& shard);
  void ServiceHost(Shard& shard, struct _ENetHost* host);
  void HandleEvent(Shard& shard, struct _ENetEvent& event);
  static int InterceptDatagram(struct _ENetHost* host, struct _ENetEvent* event);
  uint16_t PortOfShard(int shard) const;

  RoomServerOptions options_;
  std::unique_ptr<RoomDirectory> directory_;
  std::vector<std::unique_ptr<Shard>> shards_;
  std::vector<uint16_t> ports_;
  std::atomic<bool> stop_{false};
  bool enetAcquired_ = false;
  std::shared_ptr<RoomMetrics> metrics_;
  // Drain: asked by BeginDrain, carried out by each loop.
  std::atomic<bool> drainRequested_{false};
  std::atomic<int64_t> drainGraceMs_{0};
  std::atomic<int64_t> drainGamesMs_{0};
  bool StartDrainIfAsked(Shard& shard);  // true while draining
  bool DrainDone(Shard& shard, std::chrono::steady_clock::time_point now);
  // Limits from UpdateLimits: written under the mutex, the generation tells the loops.
  std::mutex limitsMutex_;
  RoomServiceOptions newLimits_;
  std::atomic<uint64_t> limitsGeneration_{0};
  void TakeLimits(Shard& shard);
  // Work for a loop's thread, run at its next pass with its service; a loop that has ended takes
  // none (PostToLoop false), and what it had been given before it ended is still run.
  using LoopTask = std::function<void(RoomService&)>;
  bool PostToLoop(int loop, LoopTask task);
  int LoopsTaking() const;  // loops started (0 when stopped); some may have ended since
  void RunLoopTasks(Shard& shard, bool stillTaking);
  // The admin's actions on one room: found by a listing first, then done by the loop serving it.
  void ActOnRoom(server::AdminRoomRef room,
                 std::function<server::AdminResult(RoomService&, const server::AdminRoomRef&)> act,
                 std::function<void(server::AdminResult)> done);
  mutable std::mutex loopTasksMutex_;
  std::vector<std::vector<LoopTask>> loopTasks_;  // by loop
  std::vector<bool> loopTaking_;
  // Each loop's links by the ports of its hosts, for LinksForPort; set by Start, cleared by Stop.
  mutable std::mutex linksMutex_;
  std::vector<std::pair<std::vector<uint16_t>, std::shared_ptr<RoomLinks>>> links_;
};

}  // namespace rooms

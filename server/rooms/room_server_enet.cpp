#include <enet/enet.h>
#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "base/secret_text.h"
#include "protocol/enet_library.h"
#include "server/log/server_log.h"
#include "server/rooms/datagram_gate.h"
#include "server/rooms/datagram_guard.h"
#include "server/rooms/room_server.h"

namespace rooms {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kChannelCount = 2;
constexpr size_t kMaxWaitingBytesPerHost = 4 * 1024 * 1024;  // bounds what a flood can queue
// After an unreadable datagram the loop checks the head of each socket before ENet reads it, for
// this long: a flood of them then costs one peek each instead of a service call each.
constexpr auto kGuardTime = std::chrono::seconds(1);
constexpr int kMaxServiceErrorsPerPass = 64;  // then the other hosts' turn

struct PacketDeleter {
  void operator()(ENetPacket* p) const { enet_packet_destroy(p); }
};

std::string AddressText(const ENetAddress& a) {
  char ip[64] = "?";
  enet_address_get_host_ip(&a, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(a.port);
}

PeerId IdOf(const ENetPeer* peer) {
  return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data));
}

bool Readable(const ENetHost* host) {
  pollfd waiting{host->socket, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
}

}  // namespace

struct RoomServer::Shard final : RoomOutbox {
  struct TooLarge {
    PeerId peer;
    uint8_t type;
    size_t bytes;
  };

  RoomServer* owner = nullptr;
  int index = 0;
  std::vector<ENetHost*> hosts;
  std::vector<std::unique_ptr<DatagramGate>> gates;  // one per host, in the same order
  std::vector<uint16_t> hostPorts;
  std::unique_ptr<std::atomic<size_t>[]> peersOnHost;  // read by other shards to pick a host
  std::unordered_map<PeerId, ENetPeer*> peers;
  PeerId nextPeer = 1;
  std::unique_ptr<RoomService> service;
  Clock::time_point start;
  std::thread thread;
  Clock::time_point guardUntil{};
  bool guarding = false;
  std::vector<TooLarge> tooLarge;   // found while ENet read datagrams; handled after the call
  bool draining = false;            // this loop's thread only
  bool saidGoodbye = false;         // draining: every client left has been told to go
  Clock::time_point gamesDeadline;  // draining: games may go on until then
  Clock::time_point drainDeadline;  // draining: clients told to go are waited for until then
  uint64_t limitsGeneration = 0;

  std::shared_ptr<RoomLinks> links = std::make_shared<RoomLinks>();  // its WebSocket clients

  std::atomic<size_t> sessions{0};
  std::atomic<uint64_t> sent{0}, received{0};
  size_t nextRoomHost = 0;  // this loop's thread only

  double Now() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

  // The port a new room is listed with: players sent on from another process all connect to it.
  // Rooms are dealt to the hosts in turn, passing over a host without a free peer slot while
  // another has one. In turn rather than to the emptiest: a host's count changes only as players
  // arrive, so a burst of creations would all go to the host that was emptiest before it.
  uint16_t PortForNewRoom() {
    for (size_t tried = 0; tried < hosts.size(); ++tried) {
      size_t h = nextRoomHost++ % hosts.size();
      if (hosts[h]->connectedPeers < size_t(owner->options_.maxPeersPerHost)) return hostPorts[h];
    }
    return hostPorts[nextRoomHost++ % hosts.size()];
  }

  void Send(std::span<const PeerId> ids, std::span<const uint8_t> bytes) override {
    std::unique_ptr<ENetPacket, PacketDeleter> packet(
        enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    if (!packet) return;
    for (PeerId id : ids) {
      if (id & kLinkPeerBit) {
        links->Send(id, bytes);
        continue;
      }
      auto it = peers.find(id);
      if (it == peers.end() || it->second->state != ENET_PEER_STATE_CONNECTED) continue;
      enet_peer_send(it->second, 0, packet.get());
    }
    if (packet->referenceCount > 0) packet.release();  // ENet owns it now
  }

  void Disconnect(PeerId id, DisconnectReason reason) override {
    if (id & kLinkPeerBit) {
      if (links->Disconnect(id, reason) && reason == DisconnectReason::MessageTooLarge)
        owner->metrics_->OversizeRefused();
      return;
    }
    auto it = peers.find(id);
    if (it == peers.end()) return;
    ENetPeer* peer = it->second;
    peer->data = nullptr;  // its remaining events no longer reach the service
    if (reason == DisconnectReason::MessageTooLarge) owner->metrics_->OversizeRefused();
    peers.erase(it);
    if (reason == DisconnectReason::Misbehaving) {
      enet_peer_disconnect(peer, static_cast<uint32_t>(reason));
    } else {
      enet_peer_disconnect_later(peer, static_cast<uint32_t>(reason));  // the refusal goes first
    }
  }

  DatagramGate& GateOf(const ENetHost* host) {
    size_t h = 0;
    while (h + 1 < hosts.size() && hosts[h] != host) ++h;
    return *gates[h];
  }

  ~Shard() override {
    gates.clear();
    for (ENetHost* h : hosts) enet_host_destroy(h);
  }
};

namespace {

thread_local RoomServer::Shard* tlsShard = nullptr;

}  // namespace

// Called by ENet for every datagram it has read, before it handles the datagram; the datagrams
// before it are handled, so their events are ready.
int RoomServer::InterceptDatagram(ENetHost* host, ENetEvent*) {
  Shard* shard = tlsShard;
  if (!shard) return 0;
  // Strays go here, unparsed; under a flood the gate may put a datagram it read ahead in place
  // of this one, and the checks below are of that.
  bool handle = shard->GateOf(host).Admit();
  OversizeFragment big;
  if (handle &&
      FindOversizeFragment({host->receivedData, host->receivedDataLength}, kMaxClientMessageBytes, big) &&
      big.peerIndex < host->peerCount) {
    ENetPeer& peer = host->peers[big.peerIndex];
    // Only the peer's own address counts; a forged header names someone else.
    bool fromPeer =
        peer.address.host == host->receivedAddress.host && peer.address.port == host->receivedAddress.port;
    if (fromPeer && IdOf(&peer) != 0)
      shard->tooLarge.push_back({IdOf(&peer), big.messageType, big.totalBytes});
  }
  if (shard->guarding) shard->owner->metrics_->UnreadableDropped(DropUnreadableDatagrams(host->socket));
  if (shard->owner->options_.dispatchWhileReading) {
    ENetEvent ev;
    while (enet_host_check_events(host, &ev) > 0) shard->owner->HandleEvent(*shard, ev);
  }
  return handle ? 0 : 1;  // 0: ENet handles the datagram as usual; 1: it is gone
}

RoomServer::RoomServer(RoomServerOptions options) : options_(std::move(options)) {}

RoomServer::~RoomServer() {
  Stop();
}

bool RoomServer::Start(std::string* error) {
  auto fail = [this, error](std::string why) {
    shards_.clear();
    ports_.clear();
    directory_.reset();
    if (enetAcquired_) ReleaseEnet();
    enetAcquired_ = false;
    if (error) *error = std::move(why);
    return false;
  };
  if (running()) {
    if (error) *error = "already running";
    return false;
  }
  if (!AcquireEnet()) {
    if (error) *error = "ENet could not start";
    return false;
  }
  enetAcquired_ = true;
  int threads = std::clamp(options_.threads, 1, 256);
  int hostCount = std::max(threads, options_.hostCount);
  auto start = Clock::now();
  for (int t = 0; t < threads; ++t) {
    auto shard = std::make_unique<Shard>();
    shard->owner = this;
    shard->index = t;
    shard->start = start;
    shards_.push_back(std::move(shard));
  }
  ports_.clear();
  metrics_ = options_.metrics ? options_.metrics : std::make_shared<RoomMetrics>();
  std::vector<uint64_t> socketInodes;  // for the kernel's count of datagrams dropped
  for (int i = 0; i < hostCount; ++i) {
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, options_.bindAddress.c_str()) != 0)
      return fail("bad bind address " + options_.bindAddress);
    address.port = options_.port == 0 ? 0 : static_cast<uint16_t>(options_.port + i);
    int peers = std::clamp(options_.maxPeersPerHost + 1, 1, int(ENET_PROTOCOL_MAXIMUM_PEER_ID));
    ENetHost* host = enet_host_create(&address, size_t(peers), kChannelCount, 0, 0);
    if (!host)
      return fail("cannot listen on UDP " + options_.bindAddress + ":" + std::to_string(address.port));
    Shard& shard = *shards_[size_t(i % threads)];
    shard.hosts.push_back(host);
    shard.gates.push_back(std::make_unique<DatagramGate>(*host));
    host->maximumPacketSize = kMaxMessageBytes;
    host->maximumWaitingData = kMaxWaitingBytesPerHost;
    host->intercept = InterceptDatagram;
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, options_.socketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, options_.socketBufferBytes);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    ports_.push_back(bound.port);
    shard.hostPorts.push_back(bound.port);
    if (struct stat st{}; fstat(host->socket, &st) == 0) socketInodes.push_back(st.st_ino);
  }
  metrics_->SetSocketInodes(std::move(socketInodes));
  {
    std::lock_guard lock(linksMutex_);
    links_.clear();
    for (auto& shard : shards_) links_.emplace_back(shard->hostPorts, shard->links);
  }
  drainRequested_ = false;
  directory_ = std::make_unique<RoomDirectory>(threads, options_.service.maxRooms, options_.roomBalanceSlack);
  // Each thread has its own connection to the cluster's lobby, under a name of its own: the other
  // threads' rooms reach it as another process's would, and their own shard serves them.
  LobbyOptions lobby = options_.lobby;
  if (lobby.serverId.empty()) lobby.serverId = base::RandomHex(8);
  // Every room is listed with a port of its thread, so the process knows all of them as its own.
  // A public port (port forwarding to this process) is the one way in: every room names it, and
  // joiners sent on from elsewhere arrive at whichever host it leads to.
  bool spread = options_.service.publicPort == 0;
  std::vector<uint16_t> lobbyPorts = spread ? ports_ : std::vector<uint16_t>{options_.service.publicPort};
  for (auto& shard : shards_) {
    shard->peersOnHost = std::make_unique<std::atomic<size_t>[]>(shard->hosts.size());
    RoomServiceOptions o = options_.service;
    if (o.publicPort == 0) o.publicPort = shard->hostPorts.front();
    o.directory = directory_.get();
    o.shard = shard->index;
    o.portOfShard = [this](int s) { return PortOfShard(s); };
    if (spread) o.portForNewRoom = [s = shard.get()] { return s->PortForNewRoom(); };
    o.metrics = metrics_.get();
    o.lobbyHost = LobbyServingHost(options_.bindAddress, o);
    o.lobbyPorts = lobbyPorts;
    LobbyOptions own = lobby;
    if (threads > 1) own.serverId += "-" + std::to_string(shard->index);
    std::string lobbyError;
    auto lobbyDirectory = MakeLobbyDirectory(own, options_.bindAddress, o, lobbyError);
    if (!lobbyError.empty()) return fail(lobbyError);
    shard->service = std::make_unique<RoomService>(std::move(o), *shard, std::move(lobbyDirectory));
  }
  stop_ = false;
  {
    std::lock_guard lock(loopTasksMutex_);
    loopTasks_.assign(size_t(threads), {});
    loopTaking_.assign(size_t(threads), true);
  }
  for (auto& shard : shards_) {
    Shard* s = shard.get();
    // Counted as running from here, not from the thread's first turn: the server says it has
    // started once Start returns, and /healthz must not read "not running" in between.
    metrics_->LoopStarted(size_t(s->index), Clock::now());
    s->thread = std::thread([this, s] { Loop(*s); });
  }
  return true;
}

void RoomServer::Stop() {
  {
    std::lock_guard lock(linksMutex_);
    links_.clear();
  }
  if (!drainRequested_) stop_ = true;  // a drain ends by itself, within its grace
  for (auto& shard : shards_)
    if (shard->thread.joinable()) shard->thread.join();
  shards_.clear();
  directory_.reset();
  if (enetAcquired_) ReleaseEnet();
  enetAcquired_ = false;
}

size_t RoomServer::sessionCount() const {
  size_t n = 0;
  for (const auto& shard : shards_) n += shard->sessions.load();
  return n;
}

RoomServerCounters RoomServer::counters() const {
  RoomServerCounters c;
  RoomMetrics::Snapshot m = metrics_->Read(Clock::now());
  c.unreadableDatagrams = m.unreadableDatagrams;
  c.serviceErrors = m.serviceErrors;
  c.oversizeMessages = m.oversizeMessages;
  c.unknownSenderDatagrams = m.unknownSenderDatagrams;
  c.misbehavingSenderDatagrams = m.misbehavingSenderDatagrams;
  for (const auto& s : shards_) {
    c.datagramsSent += s->sent.load();
    c.datagramsReceived += s->received.load();
    for (ENetHost* host : s->hosts) {
      uint32_t info[SK_MEMINFO_VARS] = {};
      socklen_t size = sizeof info;
      if (getsockopt(host->socket, SOL_SOCKET, SO_MEMINFO, info, &size) == 0 && size > SK_MEMINFO_DROPS * 4)
        c.socketDrops += info[SK_MEMINFO_DROPS];
    }
  }
  return c;
}

std::shared_ptr<RoomLinks> RoomServer::LinksForPort(uint16_t port) const {
  std::lock_guard lock(linksMutex_);
  if (links_.empty()) return nullptr;
  for (const auto& [ports, links] : links_)
    if (port != 0 && std::find(ports.begin(), ports.end(), port) != ports.end()) return links;
  // Port 0, or one of no loop (a browser knows only the usual port): the least busy loop.
  size_t best = 0;
  for (size_t i = 1; i < links_.size(); ++i)
    if (shards_[i]->sessions.load() < shards_[best]->sessions.load()) best = i;
  return links_[best].second;
}

uint16_t RoomServer::PortOfShard(int index) const {
  const Shard& shard = *shards_[size_t(std::clamp(index, 0, int(shards_.size()) - 1))];
  size_t best = 0;
  for (size_t h = 1; h < shard.hosts.size(); ++h)
    if (shard.peersOnHost[h].load() < shard.peersOnHost[best].load()) best = h;
  return shard.hostPorts[best];
}

void RoomServer::HandleEvent(Shard& shard, ENetEvent& ev) {
  switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      // Going away: a newcomer is told at once, unless its new room can be made elsewhere.
      if (shard.draining && (shard.saidGoodbye || !shard.service->SendsNewRoomsElsewhere())) {
        enet_peer_disconnect(ev.peer, static_cast<uint32_t>(DisconnectReason::ShuttingDown));
        break;
      }
      if (ev.peer->host->connectedPeers > size_t(std::max(1, options_.maxPeersPerHost))) {
        enet_peer_disconnect(ev.peer, static_cast<uint32_t>(DisconnectReason::ServerFull));  // the spare slot
        break;
      }
      PeerId id = shard.nextPeer++;
      ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
      enet_peer_timeout(ev.peer, 0, options_.peerTimeoutMinimumMs, options_.peerTimeoutMs);
      enet_peer_ping_interval(ev.peer, options_.pingIntervalMs);
      shard.peers[id] = ev.peer;
      shard.service->OnConnect(id, AddressText(ev.peer->address), shard.Now());
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      PeerId id = IdOf(ev.peer);
      if (id != 0) shard.service->OnReceive(id, {ev.packet->data, ev.packet->dataLength}, shard.Now());
      enet_packet_destroy(ev.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      PeerId id = IdOf(ev.peer);
      ev.peer->data = nullptr;
      if (id != 0) {
        shard.peers.erase(id);
        // A client that leaves says goodbye; a disconnect without data is ENet's own timeout.
        const DisconnectKind kind = shard.draining ? DisconnectKind::Shutdown
                                    : ev.data == 0 ? DisconnectKind::TimedOut
                                                   : DisconnectKind::Left;
        shard.service->OnDisconnect(id, kind);
      }
      break;
    }
    default:
      break;
  }
}

void RoomServer::ServiceHost(Shard& shard, ENetHost* host) {
  DatagramGate& gate = shard.GateOf(host);
  // A flood fills any count of datagrams a pass might read; under one, the pass reads on for a
  // while, so that what the players send is read before the kernel's queue overflows.
  auto readUntil = Clock::now() + std::chrono::microseconds(std::max(options_.busyPassIntervalUs, 1000));
  int errors = 0;
  for (int round = 0;;) {
    if (shard.guarding) metrics_->UnreadableDropped(DropUnreadableDatagrams(host->socket));
    // One service call sends what is queued, reads up to 256 datagrams and hands out events.
    ENetEvent ev;
    int got = enet_host_service(host, &ev, 0);
    bool failed = got < 0;
    if (failed) {
      // ENet could not read one datagram (1.3.17 says so of any over 4,096 bytes) and stopped
      // there; it is gone from the socket, so the events before it go out and the round runs again.
      metrics_->ServiceError();
      shard.guarding = true;
      shard.guardUntil = Clock::now() + kGuardTime;
      got = enet_host_check_events(host, &ev);
    } else {
      ++round;
    }
    for (; got > 0; got = enet_host_check_events(host, &ev)) HandleEvent(shard, ev);
    for (const Shard::TooLarge& t : std::exchange(shard.tooLarge, {})) {
      if (!shard.peers.count(t.peer)) continue;  // every fragment names it; the first one tells
      shard.service->OnMessageTooLarge(t.peer, t.type, t.bytes);
    }
    if (failed && ++errors > kMaxServiceErrorsPerPass) break;
    if (gate.HasKept() && !Readable(host)) gate.Kick();
    if (!Readable(host)) break;
    bool underFlood = gate.flooded() || gate.HasKept();
    if (round >= std::max(1, options_.maxServiceRoundsPerPass) && (!underFlood || Clock::now() >= readUntil))
      break;
  }
  gate.Kick();  // what is read ahead and left is handled in the next pass, even if nothing else comes
  DatagramGate::Counts counts = gate.TakeCounts();
  metrics_->StrayDropped(counts.unknown, counts.misbehaving);
  metrics_->UnreadableDropped(counts.unreadable);
}

void RoomServer::Loop(Shard& shard) {
  tlsShard = &shard;
  std::vector<pollfd> fds;
  for (ENetHost* h : shard.hosts) fds.push_back({h->socket, POLLIN, 0});
  fds.push_back({shard.links->wakeFd(), POLLIN, 0});
  while (!stop_) {
    auto passStart = Clock::now();
    if (StartDrainIfAsked(shard) && DrainDone(shard, passStart)) break;
    TakeLimits(shard);
    RunLoopTasks(shard, true);
    shard.guarding = passStart < shard.guardUntil;
    for (auto& gate : shard.gates) gate->BeginPass(passStart);
    for (ENetHost* host : shard.hosts) ServiceHost(shard, host);
    shard.links->Dispatch(*shard.service, shard.Now(), shard.draining);
    shard.service->Pump(shard.Now());
    shard.service->PollDirectory();
    shard.sessions = shard.service->SessionCount();
    for (size_t h = 0; h < shard.hosts.size(); ++h) {
      ENetHost* host = shard.hosts[h];
      shard.peersOnHost[h] = host->connectedPeers;
      shard.sent += std::exchange(host->totalSentPackets, 0);
      shard.received += std::exchange(host->totalReceivedPackets, 0);
    }
    auto passEnd = Clock::now();
    metrics_->PassDone(size_t(shard.index), passEnd,
                       std::chrono::duration<double>(passEnd - passStart).count());
    if (poll(fds.data(), fds.size(), 0) > 0) {
      // Busy: the next pass starts within the interval, and its service call sends what this
      // pass queued; datagrams gather meanwhile, so the next pass handles many at once.
      auto next = passStart + std::chrono::microseconds(options_.busyPassIntervalUs);
      if (Clock::now() < next) std::this_thread::sleep_until(next);
    } else {
      // Quiet: send what was queued before waiting.
      for (ENetHost* host : shard.hosts) enet_host_flush(host);
      poll(fds.data(), fds.size(), options_.pollTimeoutMs);
    }
  }
  // A courteous goodbye so clients learn at once rather than by timeout: to every peer slot in
  // use, a connection still being made included (its connect event may never have come out).
  shard.links->Shut(*shard.service, shard.Now(), DisconnectReason::ShuttingDown);
  for (ENetHost* host : shard.hosts)
    for (size_t i = 0; i < host->peerCount; ++i)
      if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED &&
          host->peers[i].state != ENET_PEER_STATE_ZOMBIE)
        enet_peer_disconnect_now(&host->peers[i], static_cast<uint32_t>(DisconnectReason::ShuttingDown));
  shard.peers.clear();
  for (ENetHost* host : shard.hosts) enet_host_flush(host);
  RunLoopTasks(shard, false);  // what was asked before the loop ended is still answered
  metrics_->LoopStopped(size_t(shard.index));
  tlsShard = nullptr;
}

// ---- Going away (BeginDrain): asked from any thread, carried out by every loop ----

void RoomServer::BeginDrain(std::chrono::milliseconds games, std::chrono::milliseconds grace) {
  drainGamesMs_ = std::max<int64_t>(0, games.count());
  drainGraceMs_ = grace.count();
  drainRequested_ = true;
}

bool RoomServer::StartDrainIfAsked(Shard& shard) {
  if (shard.draining || !drainRequested_) return shard.draining;
  shard.draining = true;
  auto now = Clock::now();
  shard.gamesDeadline = now + std::chrono::milliseconds(drainGamesMs_.load());
  metrics_->SetStopping();
  shard.service->BeginStopping(double(drainGamesMs_.load()) / 1000.0);
  server::LogEvent(base::LogLevel::Info, "rooms_draining",
                   {{"thread", shard.index},
                    {"peers", shard.peers.size()},
                    {"players_in_rooms", shard.service->PlayersInRooms()},
                    {"games_ms", drainGamesMs_.load()},
                    {"grace_ms", drainGraceMs_.load()}});
  return true;
}

// Draining: first the games (until no player is in a room, or their time is up), then the
// goodbye to every client left, waited for until each has acknowledged or the grace is over.
bool RoomServer::DrainDone(Shard& shard, Clock::time_point now) {
  if (!shard.saidGoodbye) {
    // In a cluster with a process that stays, every thread keeps its clients until the last game
    // of the process is over: they may still ask for a room, which is made there.
    bool gamesLeft = shard.service->PlayersInRooms() > 0 ||
                     (shard.service->SendsNewRoomsElsewhere() && metrics_->PlayersInRooms() > 0);
    if (gamesLeft && now < shard.gamesDeadline) return false;
    shard.saidGoodbye = true;
    shard.drainDeadline = now + std::chrono::milliseconds(drainGraceMs_.load());
    // "Later": what is queued for a client (the last remote calls of its game) goes out first.
    for (auto& [id, peer] : shard.peers)
      enet_peer_disconnect_later(peer, static_cast<uint32_t>(DisconnectReason::ShuttingDown));
    shard.links->CloseAll(*shard.service, DisconnectReason::ShuttingDown, DisconnectKind::Shutdown);
    server::LogEvent(base::LogLevel::Info, "rooms_goodbye",
                     {{"thread", shard.index}, {"peers", shard.peers.size()}});
  }
  if (now >= shard.drainDeadline) return true;
  // Clients the service sent away before the goodbye (a leaver, a closed room's players) are no
  // longer the service's peers, but what was queued for them is still going out: waited for too.
  bool flushing = std::any_of(shard.hosts.begin(), shard.hosts.end(),
                              [](const ENetHost* h) { return h->connectedPeers > 0; });
  return shard.peers.empty() && !flushing;
}

// ---- Work asked of the loops from other threads (the admin door) ----

bool RoomServer::PostToLoop(int loop, LoopTask task) {
  std::lock_guard lock(loopTasksMutex_);
  if (loop < 0 || size_t(loop) >= loopTasks_.size() || !loopTaking_[size_t(loop)]) return false;
  loopTasks_[size_t(loop)].push_back(std::move(task));
  return true;
}

int RoomServer::LoopsTaking() const {
  std::lock_guard lock(loopTasksMutex_);
  return int(loopTasks_.size());
}

void RoomServer::RunLoopTasks(Shard& shard, bool stillTaking) {
  std::vector<LoopTask> tasks;
  {
    std::lock_guard lock(loopTasksMutex_);
    size_t i = size_t(shard.index);
    if (i >= loopTasks_.size()) return;
    tasks.swap(loopTasks_[i]);
    if (!stillTaking) loopTaking_[i] = false;
  }
  for (LoopTask& task : tasks) task(*shard.service);
}

void RoomServer::UpdateLimits(double messagesPerSecond, double messageBurst, uint8_t maxPlayersPerRoom) {
  std::lock_guard lock(limitsMutex_);
  newLimits_.messagesPerSecond = messagesPerSecond;
  newLimits_.messageBurst = messageBurst;
  newLimits_.maxPlayersPerRoom = maxPlayersPerRoom;
  ++limitsGeneration_;
}

void RoomServer::TakeLimits(Shard& shard) {
  if (shard.limitsGeneration == limitsGeneration_.load()) return;
  std::lock_guard lock(limitsMutex_);
  shard.limitsGeneration = limitsGeneration_.load();
  shard.service->SetLimits(newLimits_.messagesPerSecond, newLimits_.messageBurst,
                           newLimits_.maxPlayersPerRoom);
}

}  // namespace rooms

#include <enet/enet.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>
#include <unordered_map>

#include "protocol/enet_library.h"
#include "server/rooms/room_server.h"
#include "server/store/server_log.h"

namespace rooms {

namespace {

constexpr size_t kChannelCount = 2;
constexpr size_t kMaxWaitingBytesPerHost = 4 * 1024 * 1024;  // bounds what a flood can queue

struct PacketDeleter {
  void operator()(ENetPacket* p) const { enet_packet_destroy(p); }
};

std::string AddressText(const ENetAddress& a) {
  char ip[64] = "?";
  enet_address_get_host_ip(&a, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(a.port);
}

}  // namespace

struct RoomServer::Impl final : RoomOutbox {
  std::vector<ENetHost*> hosts;
  std::unordered_map<PeerId, ENetPeer*> peers;
  PeerId nextPeer = 1;
  std::unique_ptr<RoomService> service;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool enetAcquired = false;

  double Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void Send(std::span<const PeerId> ids, std::span<const uint8_t> bytes) override {
    std::unique_ptr<ENetPacket, PacketDeleter> packet(
        enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    if (!packet) return;
    for (PeerId id : ids) {
      auto it = peers.find(id);
      if (it == peers.end() || it->second->state != ENET_PEER_STATE_CONNECTED) continue;
      enet_peer_send(it->second, 0, packet.get());
    }
    if (packet->referenceCount > 0) packet.release();  // ENet owns it now
  }

  void Disconnect(PeerId id, DisconnectReason reason) override {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    ENetPeer* peer = it->second;
    peer->data = nullptr;  // its remaining events no longer reach the service
    peers.erase(it);
    if (reason == DisconnectReason::Misbehaving) {
      enet_peer_disconnect(peer, static_cast<uint32_t>(reason));
    } else {
      enet_peer_disconnect_later(peer, static_cast<uint32_t>(reason));  // the refusal goes first
    }
  }

  ~Impl() override {
    for (ENetHost* h : hosts) enet_host_destroy(h);
    if (enetAcquired) ReleaseEnet();
  }
};

RoomServer::RoomServer(RoomServerOptions options) : options_(std::move(options)) {}

RoomServer::~RoomServer() {
  Stop();
}

bool RoomServer::Start(std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (running()) return fail("already running");
  impl_ = std::make_unique<Impl>();
  if (!AcquireEnet()) return fail("ENet could not start");
  impl_->enetAcquired = true;
  int count = std::max(1, options_.hostCount);
  ports_.clear();
  metrics_ = options_.metrics ? options_.metrics : std::make_shared<RoomMetrics>();
  std::vector<uint64_t> socketInodes;  // for the kernel's count of datagrams dropped
  for (int i = 0; i < count; ++i) {
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, options_.bindAddress.c_str()) != 0)
      return fail("bad bind address " + options_.bindAddress);
    address.port = options_.port == 0 ? 0 : static_cast<uint16_t>(options_.port + i);
    int peers = std::clamp(options_.maxPeersPerHost, 1, int(ENET_PROTOCOL_MAXIMUM_PEER_ID));
    ENetHost* host = enet_host_create(&address, peers, kChannelCount, 0, 0);
    if (!host) {
      impl_.reset();
      return fail("cannot listen on UDP " + options_.bindAddress + ":" + std::to_string(address.port));
    }
    host->maximumPacketSize = kMaxMessageBytes;
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, options_.socketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, options_.socketBufferBytes);
    host->maximumWaitingData = kMaxWaitingBytesPerHost;
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    ports_.push_back(bound.port);
    impl_->hosts.push_back(host);
    if (struct stat st{}; fstat(host->socket, &st) == 0) socketInodes.push_back(st.st_ino);
  }
  metrics_->SetSocketInodes(std::move(socketInodes));
  RoomServiceOptions serviceOptions = options_.service;
  if (serviceOptions.publicPort == 0) serviceOptions.publicPort = ports_.front();
  serviceOptions.metrics = metrics_.get();
  drainRequested_ = false;
  draining_ = false;
  std::string lobbyError;
  auto directory = MakeLobbyDirectory(options_.lobby, options_.bindAddress, serviceOptions, lobbyError);
  if (!lobbyError.empty()) {
    impl_.reset();
    return fail(lobbyError);
  }
  impl_->service = std::make_unique<RoomService>(std::move(serviceOptions), *impl_, std::move(directory));
  stop_ = false;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void RoomServer::Stop() {
  if (thread_.joinable()) {
    if (!drainRequested_) stop_ = true;  // a drain ends by itself, within its grace
    thread_.join();
  }
  impl_.reset();
}

void RoomServer::HandleEvent(Impl& impl, ENetEvent& ev) {
  switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      if (draining_) {  // going away: a newcomer is told at once
        enet_peer_disconnect(ev.peer, static_cast<uint32_t>(DisconnectReason::ShuttingDown));
        break;
      }
      PeerId id = impl.nextPeer++;
      ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
      enet_peer_timeout(ev.peer, 0, options_.peerTimeoutMinimumMs, options_.peerTimeoutMs);
      enet_peer_ping_interval(ev.peer, options_.pingIntervalMs);
      impl.peers[id] = ev.peer;
      impl.service->OnConnect(id, AddressText(ev.peer->address), impl.Now());
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      auto id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(ev.peer->data));
      if (id != 0) impl.service->OnReceive(id, {ev.packet->data, ev.packet->dataLength}, impl.Now());
      enet_packet_destroy(ev.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      auto id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(ev.peer->data));
      ev.peer->data = nullptr;
      if (id != 0) {
        impl.peers.erase(id);
        impl.service->OnDisconnect(id, draining_ ? DisconnectKind::Shutdown : DisconnectKind::Left);
      }
      break;
    }
    default:
      break;
  }
}

void RoomServer::Loop() {
  Impl& impl = *impl_;
  std::vector<pollfd> fds;
  for (ENetHost* h : impl.hosts) fds.push_back({h->socket, POLLIN, 0});
  metrics_->LoopStarted(0, std::chrono::steady_clock::now());
  while (!stop_) {
    auto passStart = std::chrono::steady_clock::now();
    if (StartDrainIfAsked(impl) && (impl.peers.empty() || passStart >= drainDeadline_)) break;
    for (ENetHost* host : impl.hosts) {
      // Each service call walks every peer of the host to send and reads at most 256 datagrams,
      // so it is called once per round, not per event; more rounds only while datagrams wait.
      for (int round = 0; round < std::max(1, options_.maxServiceRoundsPerPass); ++round) {
        ENetEvent ev;
        for (int got = enet_host_service(host, &ev, 0); got > 0; got = enet_host_check_events(host, &ev))
          HandleEvent(impl, ev);
        pollfd waiting{host->socket, POLLIN, 0};
        if (poll(&waiting, 1, 0) <= 0) break;
      }
    }
    impl.service->PollDirectory();
    sessions_ = impl.service->SessionCount();
    auto passEnd = std::chrono::steady_clock::now();
    metrics_->PassDone(0, passEnd, std::chrono::duration<double>(passEnd - passStart).count());
    if (poll(fds.data(), fds.size(), 0) > 0) {
      // Busy: the next pass starts within the interval, and its service call sends what this
      // pass queued; datagrams gather meanwhile, so the next pass handles many at once.
      auto next = passStart + std::chrono::microseconds(options_.busyPassIntervalUs);
      if (std::chrono::steady_clock::now() < next) std::this_thread::sleep_until(next);
    } else {
      // Quiet: send what was queued (also to peers on other hosts) before waiting.
      for (ENetHost* host : impl.hosts) enet_host_flush(host);
      poll(fds.data(), fds.size(), options_.pollTimeoutMs);
    }
  }
  // A courteous goodbye so clients learn at once rather than by timeout.
  for (auto& [id, peer] : impl.peers)
    enet_peer_disconnect_now(peer, static_cast<uint32_t>(DisconnectReason::ShuttingDown));
  impl.peers.clear();
  for (ENetHost* host : impl.hosts) enet_host_flush(host);
  metrics_->LoopStopped(0);
}

// ---- Going away (BeginDrain): asked from any thread, carried out by the loop ----

void RoomServer::BeginDrain(std::chrono::milliseconds grace) {
  drainGraceMs_ = grace.count();
  drainRequested_ = true;
}

bool RoomServer::StartDrainIfAsked(Impl& impl) {
  if (draining_ || !drainRequested_) return draining_;
  draining_ = true;
  drainDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(drainGraceMs_.load());
  metrics_->SetStopping();
  impl.service->BeginStopping();
  // "Later": what is queued for a client (the last remote calls of its game) goes out first.
  for (auto& [id, peer] : impl.peers)
    enet_peer_disconnect_later(peer, static_cast<uint32_t>(DisconnectReason::ShuttingDown));
  server::LogEvent(server::LogLevel::Info, "rooms_draining",
                   {{"peers", impl.peers.size()}, {"grace_ms", drainGraceMs_.load()}});
  return true;
}

}  // namespace rooms

#include <enet/enet.h>
#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "bench/rooms_load/load_players.h"
#include "protocol/room_codec.h"

namespace rooms_load {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr int kMaxPeersPerHost = 4000;
constexpr int32_t kViewId = 1;  // the game's one networked object

struct Room;

struct Player {
  ENetPeer* peer = nullptr;
  ENetHost* host = nullptr;
  Room* room = nullptr;
  bool master = false;
  enum class State { Connecting, Greeting, Welcomed, Joining, InRoom, Lost } state = State::Connecting;
  int32_t actor = 0;
  double nextHeartbeat = 0, nextTimer = 0, nextSpawn = 0, nextThrow = 0;
  std::vector<double> sendTimes;       // every call this player sent, in order
  std::vector<uint32_t> receivedFrom;  // by sender actor: copies received so far
  std::string name;
};

struct Room {
  std::string name;
  bool created = false;
  int members = 0;
  std::vector<Player*> byActor;  // actor number -> player
  std::vector<Player*> players;
};

void SendMessage(Player& p, const rooms::Message& m) {
  std::vector<uint8_t> bytes = rooms::Encode(m);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(p.peer, 0, packet) != 0) enet_packet_destroy(packet);
}

class LoadThread {
 public:
  LoadThread(const LoadPlan& plan, LoadShared& shared, int firstRoom, int roomCount, uint32_t seed)
      : plan_(plan), shared_(shared), rng_(seed), firstPlayer_(size_t(firstRoom) * plan.playersPerRoom) {
    rooms_.resize(roomCount);
    players_.resize(size_t(roomCount) * plan.playersPerRoom);
    for (int r = 0; r < roomCount; ++r) {
      Room& room = rooms_[r];
      room.name = "Load" + std::to_string(firstRoom + r);
      room.byActor.assign(64, nullptr);
      for (int i = 0; i < plan.playersPerRoom; ++i) {
        Player& p = players_[size_t(r) * plan.playersPerRoom + i];
        p.room = &room;
        p.master = i == 0;
        p.name = room.name + "-" + std::to_string(i);
        p.receivedFrom.assign(64, 0);
        room.players.push_back(&p);
      }
    }
    result_.players = int(players_.size());
  }

  ~LoadThread() {
    for (ENetHost* h : hosts_) enet_host_destroy(h);
  }

  LoadResult Run() {
    if (!Connect()) return result_;
    double windowStart = 0, windowEnd = 0, stopAt = 0, end = 0;
    bool started = false;
    for (;;) {
      double now = Now();
      if (!started && shared_.startTime.load() > 0) {
        started = true;
        double start = shared_.startTime.load();
        windowStart = start + plan_.warmupSeconds;
        windowEnd = windowStart + plan_.measureSeconds;
        stopAt = windowEnd;
        end = windowEnd + plan_.drainSeconds;
        windowStart_ = windowStart;
        windowEnd_ = windowEnd;
        StartTimers(start);
      }
      if (shared_.abort.load() || (started && now >= end)) break;
      ConnectDue(now);
      ServiceAll();
      if (started && now < stopAt) RunTimers(now);
      for (ENetHost* h : hosts_) enet_host_flush(h);
      Wait(now);
    }
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    result_.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                         usage.ru_stime.tv_usec / 1e6;
    for (const Player& p : players_) {
      if (p.state != Player::State::Connecting && p.state != Player::State::Lost) ++result_.connected;
      if (p.state == Player::State::InRoom) ++result_.joined;
    }
    for (ENetHost* h : hosts_)
      for (size_t i = 0; i < h->peerCount; ++i)
        if (h->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(&h->peers[i], 0);
    return result_;
  }

 private:
  bool Connect() {
    size_t perHost = kMaxPeersPerHost;
    for (size_t i = 0; i < players_.size(); i += perHost) {
      size_t n = std::min(perHost, players_.size() - i);
      ENetHost* h = enet_host_create(nullptr, n, 2, 0, 0);
      if (!h) return false;
      h->maximumPacketSize = rooms::kMaxMessageBytes;
      enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
      enet_socket_set_option(h->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
      hosts_.push_back(h);
      for (size_t k = 0; k < n; ++k) players_[i + k].host = h;
    }
    connectStart_ = Now();
    return true;
  }

  // Players connect at a steady pace, as they would arrive, not all in the same millisecond.
  void ConnectDue(double now) {
    size_t due =
        std::min(players_.size(), size_t((now - connectStart_) * plan_.connectsPerSecondPerThread) + 1);
    for (; nextToConnect_ < due; ++nextToConnect_) {
      Player& p = players_[nextToConnect_];
      ENetAddress address{};
      enet_address_set_host_ip(&address, "127.0.0.1");
      address.port = plan_.serverPorts[(firstPlayer_ + nextToConnect_) % plan_.serverPorts.size()];
      p.peer = enet_host_connect(p.host, &address, 2, 0);
      if (!p.peer) {
        p.state = Player::State::Lost;
        continue;
      }
      p.peer->data = &p;
    }
  }

  void StartTimers(double start) {
    std::uniform_real_distribution<double> phase(0, 1);
    for (Player& p : players_) {
      if (p.master) {
        p.nextHeartbeat = start + phase(rng_) * 0.9;
        p.nextTimer = start + phase(rng_) * 0.1;
        p.nextSpawn = start + phase(rng_) * 0.8;
      }
      p.nextThrow = start + phase(rng_) * 2.0;
    }
  }

  void SendCall(Player& p, double now, std::string name, std::vector<rooms::Value> args) {
    if (p.state != Player::State::InRoom) return;
    p.sendTimes.push_back(now);
    if (now >= windowStart_ && now < windowEnd_) {
      ++result_.sentInWindow;
      result_.expectedCopies += p.room->members;
    }
    SendMessage(p, rooms::RemoteCall{kViewId, std::move(name), std::move(args)});
  }

  void RunTimers(double now) {
    std::uniform_real_distribution<double> throwGap(1.5, 2.5);  // 2 s +- 25 %
    for (Player& p : players_) {
      if (p.state != Player::State::InRoom) continue;
      if (p.master) {
        while (p.nextHeartbeat <= now) {
          SendCall(p, now, "MasterConnectedRpc", {});
          p.nextHeartbeat += 0.9;
        }
        while (p.nextTimer <= now) {
          SendCall(p, now, "UpdateTimerHUDTextRPC", {float(40.0 - (now - windowStart_))});
          p.nextTimer += 0.1;
        }
        while (p.nextSpawn <= now) {
          SendCall(p, now, "ChangePropParentAndEnableRPC", {int32_t(17), std::string("GlassBottle")});
          p.nextSpawn += 0.8;
        }
      }
      while (p.nextThrow <= now) {
        SendCall(p, now, "BallDirectionRPC", {0.1f, 0.2f, 3.0f, 0.0f, 1.5f, -0.5f, p.name});
        p.nextThrow += throwGap(rng_);
      }
    }
  }

  void ServiceAll() {
    for (ENetHost* h : hosts_) {
      ENetEvent ev;
      for (int got = enet_host_service(h, &ev, 0); got > 0; got = enet_host_check_events(h, &ev)) Handle(ev);
    }
  }

  // At most one pass a millisecond: each pass walks every peer of a host.
  void Wait(double passStart) {
    std::vector<pollfd> fds;
    for (ENetHost* h : hosts_) fds.push_back({h->socket, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 0) > 0) {
      double left = passStart + 0.001 - Now();
      if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    } else {
      poll(fds.data(), fds.size(), 1);
    }
  }

  void Handle(ENetEvent& ev) {
    Player* p = static_cast<Player*>(ev.peer->data);
    if (!p) return;
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        p->state = Player::State::Greeting;
        shared_.connected++;
        SendMessage(*p, rooms::Hello{"v1", 0, p->name});
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (p->state == Player::State::InRoom) p->room->members--;
        p->state = Player::State::Lost;
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        rooms::DecodeResult d = rooms::Decode({ev.packet->data, ev.packet->dataLength});
        enet_packet_destroy(ev.packet);
        if (d.ok) OnMessage(*p, d.message);
        break;
      }
      default:
        break;
    }
  }

  void OnMessage(Player& p, rooms::Message& m) {
    Room& room = *p.room;
    if (std::holds_alternative<rooms::Welcome>(m)) {
      p.state = Player::State::Welcomed;
      if (p.master) {
        p.state = Player::State::Joining;
        SendMessage(p, rooms::CreateRoom{room.name, uint8_t(plan_.playersPerRoom), true, true, "", {}});
      } else if (room.created) {
        p.state = Player::State::Joining;
        SendMessage(p, rooms::JoinRoom{room.name, ""});
      }
      return;
    }
    if (auto* joined = std::get_if<rooms::JoinedRoom>(&m)) {
      p.state = Player::State::InRoom;
      p.actor = joined->actor;
      if (p.actor > 0 && p.actor < int(room.byActor.size())) room.byActor[p.actor] = &p;
      room.members++;
      shared_.joined++;
      if (p.master) {
        room.created = true;
        for (Player* other : room.players)
          if (other->state == Player::State::Welcomed) {
            other->state = Player::State::Joining;
            SendMessage(*other, rooms::JoinRoom{room.name, ""});
          }
      }
      return;
    }
    if (auto* call = std::get_if<rooms::RemoteCallEvent>(&m)) {
      double now = Now();
      int32_t a = call->sender;
      if (a <= 0 || a >= int(room.byActor.size()) || !room.byActor[a]) return;
      Player& sender = *room.byActor[a];
      uint32_t k = p.receivedFrom[a]++;
      if (k >= sender.sendTimes.size()) return;
      double sentAt = sender.sendTimes[k];
      if (sentAt >= windowStart_ && sentAt < windowEnd_) {
        ++result_.deliveredCopies;
        if (&sender == &p) result_.roundTripsMs.push_back(float((now - sentAt) * 1000.0));
      }
      return;
    }
    if (auto* refused = std::get_if<rooms::Refused>(&m)) {
      std::fprintf(stderr, "load: %s refused: %s\n", p.name.c_str(), refused->message.c_str());
    }
  }

  const LoadPlan& plan_;
  LoadShared& shared_;
  std::mt19937 rng_;
  size_t firstPlayer_;
  std::vector<Room> rooms_;
  std::vector<Player> players_;
  std::vector<ENetHost*> hosts_;
  LoadResult result_;
  double windowStart_ = 1e300, windowEnd_ = 0;
  double connectStart_ = 0;
  size_t nextToConnect_ = 0;
};

}  // namespace

LoadResult RunLoadThread(const LoadPlan& plan, LoadShared& shared, int firstRoom, int roomCount,
                         uint32_t seed) {
  LoadThread thread(plan, shared, firstRoom, roomCount, seed);
  return thread.Run();
}

}  // namespace rooms_load

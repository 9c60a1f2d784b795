#include <enet/enet.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "bench/rooms_load/load_players.h"
#include "protocol/room_codec.h"

namespace rooms_load {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr int32_t kViewId = 1;  // the game's one networked object
// A join that reaches a process before the room's listing does is asked again 20 ms later, for up
// to 2 s: a player would have waited to see the room in that process's lobby.
constexpr int kMaxJoinRetries = 100;

struct Room;

struct Player {
  ENetPeer* peer = nullptr;
  ENetHost* host = nullptr;
  Room* room = nullptr;
  bool master = false;
  std::string ticket;  // its account's session ticket, in its Hello
  enum class State { Connecting, Greeting, Welcomed, Joining, InRoom, Lost } state = State::Connecting;
  bool moving = false;      // told the room is served on another port: reconnecting there
  bool redirected = false;  // sent to another process for its room (a client follows that once)
  int joinRetries = 0;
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
        p.name = PlayerName(firstRoom + r, i);
        size_t number = size_t(firstRoom + r) * plan.playersPerRoom + i;
        if (number < plan.tickets.size()) p.ticket = plan.tickets[number];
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
      RetryJoinsDue(now);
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
    size_t perHost = size_t(std::max(1, plan_.playersPerSocket));
    for (size_t i = 0; i < players_.size(); i += perHost) {
      size_t n = std::min(perHost, players_.size() - i);
      ENetHost* h =
          enet_host_create(nullptr, std::min<size_t>(2 * n, ENET_PROTOCOL_MAXIMUM_PEER_ID), 2, 0, 0);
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
      size_t room = (firstPlayer_ + nextToConnect_) / size_t(plan_.playersPerRoom);
      address.port = EntryPort(room, p.master);
      p.peer = enet_host_connect(p.host, &address, 2, 0);
      if (!p.peer) {
        p.state = Player::State::Lost;
        continue;
      }
      p.peer->data = &p;
    }
  }

  // One process: a room's players arrive at one port, as the players of one region would. A
  // cluster: the creator at one process, the others at the next, which knows the room only
  // through the shared lobby.
  uint16_t EntryPort(size_t room, bool creator) const {
    if (plan_.processPorts.empty()) return plan_.serverPorts[room % plan_.serverPorts.size()];
    size_t k = plan_.processPorts.size();
    const std::vector<uint16_t>& ports = plan_.processPorts[(room + (creator ? 0 : 1)) % k];
    return ports[(room / k) % ports.size()];
  }

  // Leaves the player's connection for host:port, where it says Hello and asks again.
  void Reconnect(Player& p, const std::string& host, uint16_t port) {
    ENetAddress address{};
    if (host.empty() || enet_address_set_host_ip(&address, host.c_str()) != 0)
      enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    p.peer->data = nullptr;  // the old connection's events no longer concern the player
    enet_peer_disconnect(p.peer, 0);
    p.peer = enet_host_connect(p.host, &address, 2, 0);
    if (!p.peer) {
      p.state = Player::State::Lost;
      return;
    }
    p.peer->data = &p;
    p.moving = true;
  }

  // A join the other process refused because the room had not reached its lobby yet.
  void RetryJoinsDue(double now) {
    while (!retries_.empty() && retries_.front().first <= now) {
      Player* p = retries_.front().second;
      retries_.pop_front();
      if (p->state == Player::State::Joining) SendMessage(*p, rooms::JoinRoom{p->room->name, ""});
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

  // One pass a millisecond, as a game pumps its client once a frame without waiting on the socket
  // (each pass walks every peer of a host). A thread asleep in poll would instead make every
  // server datagram that finds it idle pay for waking it, which on loopback the server pays.
  void Wait(double passStart) {
    double left = passStart + 0.001 - Now();
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
  }

  void Handle(ENetEvent& ev) {
    Player* p = static_cast<Player*>(ev.peer->data);
    if (!p) return;
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (!p->moving) {
          p->state = Player::State::Greeting;
          shared_.connected++;
        }
        SendMessage(*p, rooms::Hello{"v1", 0, p->name, p->ticket});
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
      if (p.moving) {  // arrived where the room is served: ask again
        p.moving = false;
        if (p.master) {
          SendMessage(p, rooms::CreateRoom{room.name, uint8_t(plan_.playersPerRoom), true, true, "", {}});
        } else {
          SendMessage(p, rooms::JoinRoom{room.name, ""});
        }
        return;
      }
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
      if (joined->actor == 0 && joined->port != 0) {  // served by another process: join it there
        if (p.redirected) {
          ++result_.joinRefusals;  // sent on a second time: a client gives up
          std::fprintf(stderr, "load: %s sent on again for %s\n", p.name.c_str(), room.name.c_str());
          return;
        }
        p.redirected = true;
        ++result_.redirects;
        Reconnect(p, joined->host, joined->port);
        return;
      }
      p.state = Player::State::InRoom;
      p.actor = joined->actor;
      if (p.actor > 0 && p.actor < int(room.byActor.size())) room.byActor[p.actor] = &p;
      room.members++;
      shared_.joined++;
      if (p.master) {
        room.created = true;
        ++result_.createdRooms;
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
    if (auto* where = std::get_if<rooms::RoomServedElsewhere>(&m)) {
      ++result_.moves;
      Reconnect(p, where->host, where->port);
      return;
    }
    if (auto* refused = std::get_if<rooms::Refused>(&m)) {
      if (refused->request == rooms::MessageType::JoinRoom &&
          refused->code == rooms::ErrorCode::RoomNotFound && !plan_.processPorts.empty() && !p.redirected &&
          p.joinRetries < kMaxJoinRetries) {
        ++p.joinRetries;
        ++result_.joinRetries;  // created a moment ago on another process: not in this lobby yet
        retries_.emplace_back(Now() + 0.02, &p);
        return;
      }
      if (refused->request == rooms::MessageType::CreateRoom) ++result_.createRefusals;
      if (refused->request == rooms::MessageType::JoinRoom) ++result_.joinRefusals;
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
  std::deque<std::pair<double, Player*>> retries_;  // in the order they fall due
};

}  // namespace

LoadResult RunLoadThread(const LoadPlan& plan, LoadShared& shared, int firstRoom, int roomCount,
                         uint32_t seed) {
  LoadThread thread(plan, shared, firstRoom, roomCount, seed);
  return thread.Run();
}

std::string PlayerName(int room, int seat) {
  return "Load" + std::to_string(room) + "-" + std::to_string(seat);
}

}  // namespace rooms_load

// The room service's rules without a transport: sessions, regions and game versions, lobbies,
// rooms, the master client, properties, remote calls and networked objects. The ENet server
// feeds it peer events; tests and the fuzz test feed it bytes directly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/room_protocol.h"
#include "protocol/sealed_password.h"
#include "server/accounts/ended_tickets.h"
#include "server/http/rooms_admin.h"
#include "server/log/server_log.h"
#include "server/rooms/lobby_directory.h"
#include "server/rooms/room_directory.h"
#include "server/rooms/room_game_record.h"
#include "server/rooms/room_metrics.h"

namespace rooms {

using PeerId = uint64_t;

// Where the service's replies go. Bytes are one encoded message, sent reliable and in order.
class RoomOutbox {
 public:
  virtual ~RoomOutbox() = default;
  virtual void Send(std::span<const PeerId> peers, std::span<const uint8_t> bytes) = 0;
  // Sends what is queued for the peer, then disconnects it with the reason.
  virtual void Disconnect(PeerId peer, DisconnectReason reason) = 0;
};

struct RoomServiceOptions {
  uint8_t maxPlayersPerRoom = kMaxRoomPlayers;  // the largest room; a creation asking 0 gets this
  size_t maxRooms = 100000;
  size_t maxObjectsPerRoom = 1000;
  double messagesPerSecond = 200;  // per peer, sustained
  double messageBurst = 400;       // per peer, at once
  int maxStrikes = 5;              // malformed or flooding messages before the peer is dropped
  std::string publicHost;          // named in join replies; empty: the connection the client used
  uint16_t publicPort = 0;
  std::function<void(std::string_view)> log;  // default: the server's log
  RoomMetrics* metrics = nullptr;             // null: the service keeps its own
  // A server of several shards: the directory they share, this service's shard, and the UDP port
  // a client should move to for a room of another shard. Without a directory the service has its
  // own, of one shard, and serves every room itself. The lobby directory (the cluster's) is the
  // service's own, one per shard.
  RoomDirectory* directory = nullptr;
  int shard = 0;
  std::function<uint16_t(int shard)> portOfShard;
  // The port a new room of this shard is listed with, and that players sent on from another
  // process connect to: one of the shard's hosts, chosen when the room is created so that a
  // shard's rooms spread over its hosts (ENet takes at most 4,095 peers on one). Empty: publicPort.
  std::function<uint16_t()> portForNewRoom;
  // Where the cluster's lobby lists the rooms of this process's shards (its host and every port
  // they may be listed with): such a room reaches this shard through the shard directory, never as
  // another server's.
  std::string lobbyHost;
  std::vector<uint16_t> lobbyPorts;
  // The key the account service signs session tickets with (32 raw bytes; every process of a
  // cluster has the same, from its configuration). A Hello must carry a ticket it signed, and the
  // player's name is the one the ticket names. Never logged.
  std::string ticketKey;
  // Closed test set-ups only: a Hello without a ticket gets in under the name it gives. A ticket
  // that is given is still checked.
  bool allowUnticketed = false;
  // The tickets whose sessions have ended (a logout, a new sign-in of the device): refused like a
  // forged one although their signature checks out. Null: none is known.
  std::shared_ptr<server::EndedTickets> endedTickets;
  std::function<int64_t()> unixSeconds;  // when tickets expire; default: the system clock
};

struct RoomServiceStats {
  uint64_t messagesIn = 0;
  uint64_t messagesOut = 0;  // per recipient
  uint64_t dropped = 0;
  uint64_t kicked = 0;
};

class RoomService final : private LobbyDirectoryListener {
 public:
  // Without a directory the service runs alone (InProcessLobbyDirectory).
  RoomService(RoomServiceOptions options, RoomOutbox& outbox,
              std::unique_ptr<LobbyDirectory> directory = nullptr);
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  void OnConnect(PeerId peer, std::string address, double nowSeconds);
  // A goodbye or a timeout, or the end of a stop; unknown peers are ignored.
  void OnDisconnect(PeerId peer, DisconnectKind kind = DisconnectKind::Left);
  // From now on rooms are neither created nor joined: the server is about to stop. With time left
  // (a drain), every player in a room is told in how many seconds the server goes (code 23) and
  // plays on; everyone else, and each player as it leaves its room, is disconnected (data 4).
  void BeginStopping(double secondsLeft = 0);
  // Players in this service's rooms: a drain ends when none is left.
  size_t PlayersInRooms() const;
  // Draining in a cluster where another process takes new rooms: the lobby's players and a game's
  // leavers stay connected while the games play on (and ENet newcomers are let in), and each new
  // room they ask for is made there (RoomServedElsewhere).
  bool SendsNewRoomsElsewhere() const;
  // Limits a reload may change while the service runs.
  void SetLimits(double messagesPerSecond, double messageBurst, uint8_t maxPlayersPerRoom);
  void OnReceive(PeerId peer, std::span<const uint8_t> bytes, double nowSeconds);
  // The transport saw the peer send a packet over kMaxClientMessageBytes that it does not deliver:
  // the peer is refused (code 22) and disconnected. type: the message type, 0 if unknown.
  void OnMessageTooLarge(PeerId peer, uint8_t type, size_t bytes);
  // Sends the lobby changes that other shards made to this shard's lobby members.
  void Pump(double nowSeconds);
  // Takes in what the lobby directory has answered or heard from other processes; every loop pass.
  void PollDirectory();

  // The host's admin door, on the service's own thread. The rooms it serves, with their players.
  void AppendAdminRooms(std::vector<server::AdminRoom>& out) const;
  // Closes the room: every member is told unasked (code 14, "The room was closed by the server's
  // host.") and taken out of it (LeftRoom), and stays connected, or, while the server drains, is
  // disconnected as a drain's leaver is. NoSuchRoom when this service has none of that name.
  server::AdminResult CloseRoom(const server::AdminRoomRef& ref);
  // Removes a room's player from the server: told unasked (code 21, "You were removed from the
  // server by its host."), then disconnected (data 5). NoSuchRoom or NoSuchPlayer when not here.
  server::AdminResult RemovePlayer(const server::AdminRoomRef& ref, int32_t actor);

  size_t SessionCount() const { return sessions_.size(); }
  size_t RoomCount() const;
  const RoomServiceStats& stats() const { return stats_; }
  RoomMetrics& metrics() { return *metrics_; }
  const RoomKey& roomKey() const { return roomKey_.publicKey(); }  // what clients seal passwords to

 private:
  struct Room;
  struct Realm;
  struct Session {
    PeerId id = 0;
    std::string address;
    bool greeted = false;
    uint8_t region = 0;
    std::string gameVersion;
    std::string name;
    bool nameFromTicket = false;  // the account's own name: it is not renamed
    std::string accountId;        // the account of its session ticket; empty: let in unticketed
    bool inLobby = false;
    bool creating = false;  // its room's name is being claimed across the cluster
    Room* room = nullptr;
    int32_t actor = 0;
    double tokens = 0;
    double lastRefill = 0;
    int strikes = 0;
    Realm* realm = nullptr;
    uint64_t lobbySeq = 0;  // the directory change its lobby listing included
    Challenge challenge{};  // sealed into every password this connection sends
  };
  struct Member {
    int32_t actor;
    Session* session;
  };
  struct Room {
    std::string name;
    Realm* realm = nullptr;
    uint16_t port = 0;  // the host of this shard that the lobby names for it
    uint8_t maxPlayers = 0;
    bool isVisible = true;
    bool isOpen = true;
    std::string password;  // never leaves the server
    Properties properties;
    std::vector<Member> members;  // join order
    int32_t masterActor = 0;
    int32_t nextActor = 1;
    std::vector<InstantiateEvent> objects;  // creation order
    RoomGameRecord game;                    // for the result its players get at the game's end
  };
  struct Realm {
    RealmKey key;
    std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms;  // this shard's
    std::set<std::string, std::less<>> claiming;  // names of rooms waiting for their cluster claim
    std::set<PeerId> lobby;
  };
  struct PendingRoom {
    PeerId creator = 0;
    std::unique_ptr<Room> room;
  };

  void Handle(Session& s, Message& m);
  void OnHello(Session& s, Hello& m);
  void OnJoinLobby(Session& s);
  void SendLobbyListing(Session& s);
  void OnCreateRoom(Session& s, CreateRoom& m);
  void OnJoinRoom(Session& s, JoinRoom& m);
  void OnSetProperties(Session& s, SetRoomProperties& m);
  void OnSetPassword(Session& s, SetRoomPassword& m);
  void OnRemoteCall(Session& s, RemoteCall& m);
  void OnInstantiate(Session& s, Instantiate& m);
  void OnDestroy(Session& s, DestroyObject& m);
  void Enter(Session& s, Room& room, bool created);
  void LeaveCurrentRoom(Session& s, bool tellLeaver);
  void Refuse(Session& s, MessageType request, ErrorCode code);
  void Strike(Session& s, StrikeReason reason, std::string_view why);
  void Kick(Session& s, DisconnectReason reason, std::string_view why);
  int64_t UnixSeconds() const;
  // The game's certified result, to every member (nothing without a key to sign it with).
  void SendGameResult(Room& room);
  void Drop(Session& s, DropReason reason, std::string_view why);  // a harmless misuse: no strike
  void RemoveSession(PeerId peer, DisconnectKind kind);

  void SendTo(Session& s, const Message& m);
  void SendToRoom(Room& room, const Message& m, const Session* except = nullptr);
  void SendLobbyUpdate(Realm& realm, const Room& room, bool removed);
  void SendToLobby(Realm& realm, const RoomInfo& info, uint64_t seq);
  void SendElsewhere(Session& s, MessageType request, const std::string& roomName, int shard);
  void ReleaseShardClaim(Realm& realm, const std::string& name);  // a name claimed here, not used
  bool OfThisProcess(const ListedRoom& room) const { return OfThisProcess(room.host, room.port); }
  bool OfThisProcess(const std::string& host, uint16_t port) const;
  // Draining: another process of the cluster that takes new rooms, or null.
  const ClusterServer* ServerThatStays();
  RoomInfo InfoOf(const Room& room) const;
  ListedRoom ListingOf(const Room& room) const;
  void OpenRoom(Session& s, std::unique_ptr<Room> room);
  void OnClaimAnswered(uint64_t ticket, ClaimOutcome outcome) override;
  void OnRemoteRoomChanged(const RealmKey& realm, const ListedRoom& room, bool removed) override;
  void OnDirectoryLog(std::string_view line, bool warning) override {
    Log(warning ? base::LogLevel::Warning : base::LogLevel::Info, "lobby_directory", {{"detail", line}});
  }
  Realm& RealmOf(uint8_t region, const std::string& gameVersion);
  void Log(base::LogLevel level, std::string_view event, std::initializer_list<base::LogField> fields);

  RoomServiceOptions options_;
  RoomOutbox& outbox_;
  std::unique_ptr<RoomDirectory> ownDirectory_;
  RoomDirectory* shards_;  // which shard of this process serves each room
  double now_ = 0;
  RoomKeyPair roomKey_;
  std::unordered_map<PeerId, std::unique_ptr<Session>> sessions_;
  std::map<std::pair<uint8_t, std::string>, std::unique_ptr<Realm>> realms_;
  std::unique_ptr<LobbyDirectory> directory_;
  std::unordered_map<uint64_t, PendingRoom> pendingRooms_;  // by claim ticket
  uint64_t nextTicket_ = 1;
  ClusterServer movedTo_;  // a drain's last creation sent elsewhere went there
  size_t nextServer_ = 0;
  RoomServiceStats stats_;
  std::unique_ptr<RoomMetrics> ownMetrics_;
  RoomMetrics* metrics_ = nullptr;
  bool stopping_ = false;
  double stopAt_ = 0;  // with stopping_: when the drain ends, on the service's clock
  void RefuseGoingAway(Session& s, MessageType request);
  Room* FindAdminRoom(const server::AdminRoomRef& ref);
  std::vector<PeerId> scratch_;
};

}  // namespace rooms

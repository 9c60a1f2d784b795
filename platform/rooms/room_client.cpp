/*
 * Keeps one connection to a room server and mirrors in its fields what that server reports about
 * lobby, room and players. Requests check state_, send a message and return; the result comes
 * later, when Service polls the transport, OnTransportEvent decodes the bytes, and OnMessage
 * updates the fields and then fires the matching event. A create or join can end up on another
 * host in two ways: RoomServedElsewhere drives move_ while the state stays Joining, and a
 * JoinedRoom with actor 0 drives redirectTarget_ and redirectedJoin_ through Connecting and
 * Greeting. Both replace transport_ from a deferred call, outside the poll that is delivering its
 * events.
 */
#include "platform/rooms/room_client.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "platform/rooms/network_view.h"
#include "protocol/overloaded.h"
#include "protocol/room_codec.h"
#include "protocol/sealed_password.h"

namespace platform {

namespace {

// Maps the reason number carried by a disconnect to what the game reports. A number that matches
// no case also falls through to ConnectionLost. Before the welcome, callers turn 0 into
// ServerTimeout themselves and don't ask here.
DisconnectCause CauseOf(uint32_t serverReason) {
  switch (static_cast<rooms::DisconnectReason>(serverReason)) {
    case rooms::DisconnectReason::ProtocolVersion:
    case rooms::DisconnectReason::Refused:
      return DisconnectCause::ServerRefused;
    case rooms::DisconnectReason::Misbehaving:
    case rooms::DisconnectReason::MessageTooLarge:
      return DisconnectCause::KickedByServer;
    case rooms::DisconnectReason::ServerFull:
      return DisconnectCause::ServerRefused;
    case rooms::DisconnectReason::ShuttingDown:
      return DisconnectCause::ServerShutdown;
    case rooms::DisconnectReason::Goodbye:  // a client's word; no server sends it
      break;
  }
  return DisconnectCause::ConnectionLost;  // 0: ENet gave up waiting
}

}  // namespace

RoomClient::RoomClient(RoomClientSettings settings)
    : settings_(std::move(settings)), sessionTicket_(settings_.sessionTicket) {
  // The pump's lambda holds `this`, so the destructor has to remove it. pumpId_ stays 0 when no
  // pump was added, and then the owner has to call Service itself.
  if (settings_.pumpWithEngine) {
    if (engine::Engine* e = engine::Engine::Current()) pumpId_ = e->AddPump([this] { Service(0); });
  }
}

RoomClient::~RoomClient() {
  if (pumpId_ != 0) {
    if (engine::Engine* e = engine::Engine::Current()) e->RemovePump(pumpId_);
  }
  // Views can outlive the client, so their back pointers are cleared. A handle whose view is
  // already gone yields null and is skipped.
  for (auto& [id, view] : views_)
    if (NetworkView* v = view.get()) v->client_ = nullptr;
  transport_.reset();  // says goodbye when still connected
}

const char* RoomClientStateName(RoomClientState state) {
  switch (state) {
    case RoomClientState::Disconnected:
      return "Disconnected";
    case RoomClientState::Connecting:
      return "Connecting";
    case RoomClientState::Greeting:
      return "Greeting";
    case RoomClientState::ConnectedToMaster:
      return "ConnectedToMaster";
    case RoomClientState::Joining:
      return "Joining";
    case RoomClientState::InRoom:
      return "InRoom";
    case RoomClientState::Leaving:
      return "Leaving";
    case RoomClientState::Disconnecting:
      return "Disconnecting";
  }
  return "?";
}

void RoomClient::SetState(RoomClientState state) {
  if (state == state_) return;
  engine::Log::Debug(std::string("Room client: ") + RoomClientStateName(state_) + " -> " +
                     RoomClientStateName(state));
  state_ = state;
}

// Stays true while a create or join moves to another host by RoomServedElsewhere, because the
// state remains Joining. It turns false during a redirected join, which goes back through
// Connecting and Greeting.
bool RoomClient::IsConnected() const {
  return state_ == RoomClientState::ConnectedToMaster || state_ == RoomClientState::Joining ||
         state_ == RoomClientState::InRoom || state_ == RoomClientState::Leaving;
}

// True means that an event will follow, not that the server was reached. A region without an entry
// in regionServers uses settings_.server.
bool RoomClient::ConnectUsingSettings(std::string gameVersion) {
  if (state_ != RoomClientState::Disconnected) return false;
  gameVersion_ = std::move(gameVersion);
  RoomEndpoint endpoint = settings_.server;
  if (auto it = settings_.regionServers.find(region_); it != settings_.regionServers.end())
    endpoint = it->second;
  if (!transport_) transport_ = MakeRoomTransport();
  connectedTo_ = endpoint;
  redirectedJoin_.reset();
  if (!transport_->Connect(endpoint.host, endpoint.port, settings_.timeouts)) {
    engine::Log::Warning("rooms: cannot reach " + endpoint.host + ":" + std::to_string(endpoint.port));
    // The failure is reported from the next Service call, so the handler never runs inside this
    // one. The state is still Disconnected by then, so the handler may connect again.
    Defer([this] { Fire(OnFailedToConnect, DisconnectCause::ConnectFailed); });
    return true;
  }
  SetState(RoomClientState::Connecting);
  return true;
}

// Only starts the goodbye. OnDisconnected with ClientDisconnect fires when the transport reports
// the end, so Service must keep running until then.
void RoomClient::Disconnect() {
  if (state_ == RoomClientState::Disconnected || state_ == RoomClientState::Disconnecting) return;
  SetState(RoomClientState::Disconnecting);
  // OnTransportEvent ignores every event while redirectTarget_ is set; left in place, it would
  // swallow the Disconnected event that completes this call. Clearing it also makes a queued
  // SwitchToRedirectTarget return at once.
  redirectTarget_.reset();  // a join on its way to another server ends here too
  redirectedJoin_.reset();
  transport_->Disconnect();
}

void RoomClient::DropConnectionSilently() {
  if (transport_) transport_->DropSilently();
}

// Skips the encoder, the size limit and OnSendBytes.
bool RoomClient::SendRaw(std::span<const uint8_t> bytes) {
  return transport_ && transport_->Send(bytes);
}

// True means the transport took the bytes, not that the server accepted the request. OnSendBytes
// runs before the send, so it also sees messages that the transport then fails to take.
bool RoomClient::SendMessage(const rooms::Message& message) {
  std::vector<uint8_t> bytes = rooms::Encode(message);
  if (bytes.size() > rooms::kMaxClientMessageBytes) {
    engine::Log::Error("rooms: message of " + std::to_string(bytes.size()) +
                       " bytes is over the limit; not sent");
    return false;
  }
  Fire(OnSendBytes, std::span<const uint8_t>(bytes));
  return transport_ && transport_->Send(bytes);
}

// Uses the key and challenge of the latest Welcome, so a sealed password belongs to one connection
// and must be made anew after a change of host. Empty when the password is too long.
std::optional<std::string> RoomClient::Seal(const std::string& password) const {
  std::optional<std::string> sealed = rooms::SealPassword(password, roomKey_, challenge_);
  if (!sealed)
    engine::Log::Error("rooms: a room password is at most " + std::to_string(rooms::kMaxPasswordBytes) +
                       " bytes; not sent");
  return sealed;
}

void RoomClient::Service(uint32_t timeoutMs) {
  // The queue is moved out first, because a deferred function may defer another, which would
  // change the vector during the loop; the new one waits for the next call. Running the queue
  // before Poll is what lets MoveTo and SwitchToRedirectTarget replace transport_ safely.
  auto deferred = std::move(deferred_);
  deferred_.clear();
  for (auto& fn : deferred) fn();
  if (transport_) transport_->Poll([this](const RoomTransport::Event& e) { OnTransportEvent(e); }, timeoutMs);
}

void RoomClient::OnTransportEvent(const RoomTransport::Event& event) {
  if (redirectTarget_) return;  // the last events of a connection being left for the room's server
  switch (event.type) {
    case RoomTransport::EventType::Connected:
      // During a move the state stays Joining, so the game doesn't notice the second hello.
      if (move_ == Move::None) SetState(RoomClientState::Greeting);
      SendMessage(rooms::Hello{gameVersion_, static_cast<uint8_t>(region_), playerName_, sessionTicket_});
      return;
    case RoomTransport::EventType::Disconnected: {
      if (move_ == Move::Pending) return;  // the connection being left behind
      // The new host was lost before its welcome. The game had been connected, so it hears
      // OnDisconnected, not OnFailedToConnect. As in the other branches, EndConnection comes
      // before the event, so that a handler finds the client Disconnected and can connect again.
      if (move_ == Move::Connecting) {
        EndConnection(DisconnectCause::None);
        Fire(OnDisconnected,
             event.disconnectData ? CauseOf(event.disconnectData) : DisconnectCause::ServerTimeout);
        return;
      }
      // Kept in a local because EndConnection changes state_, while the choice of event and cause
      // depends on the state before it.
      RoomClientState was = state_;
      if (was == RoomClientState::Disconnected) return;  // a refusal already reported it
      if (was == RoomClientState::Connecting || was == RoomClientState::Greeting) {
        // redirectedJoin_ is set only until the welcome of the room's server, so here the loss
        // means that the join's second half failed.
        if (redirectedJoin_)
          return FailRedirect(event.disconnectData ? CauseOf(event.disconnectData)
                                                   : DisconnectCause::ServerTimeout);
        EndConnection(DisconnectCause::None);
        DisconnectCause cause =
            event.disconnectData ? CauseOf(event.disconnectData) : DisconnectCause::ServerTimeout;
        Fire(OnFailedToConnect, cause);
        return;
      }
      // After the welcome, reason 0 reads as ConnectionLost; before it, the branch above reports
      // ServerTimeout.
      DisconnectCause cause = was == RoomClientState::Disconnecting ? DisconnectCause::ClientDisconnect
                                                                    : CauseOf(event.disconnectData);
      EndConnection(cause);
      Fire(OnDisconnected, cause);
      return;
    }
    case RoomTransport::EventType::Received: {
      if (move_ == Move::Pending) return;
      // The hook sees the bytes before decoding, so it also gets messages that are dropped as
      // malformed. Such a message doesn't end the connection.
      Fire(OnMessageBytes, event.bytes);
      rooms::DecodeResult decoded = rooms::Decode(event.bytes);
      if (!decoded.ok) {
        engine::Log::Error("rooms: dropped a malformed message from the server: " + decoded.error);
        return;
      }
      OnMessage(decoded.message);
      return;
    }
  }
}

// Resets what belongs to one connection but fires no event and leaves transport_ alone; callers
// fire theirs afterwards. Clearing move_ and redirectTarget_ also disarms a MoveTo or
// SwitchToRedirectTarget still in the queue. Registered views, player name, ticket and region are
// kept for the next connection.
void RoomClient::EndConnection(DisconnectCause) {
  ClearRoom();
  redirectedJoin_.reset();
  redirectTarget_.reset();
  joinPassword_.clear();
  SetState(RoomClientState::Disconnected);
  inLobby_ = false;
  roomList_.clear();
  creating_ = false;
  move_ = Move::None;
  joinRequest_.reset();
}

// The pointer leads into players_ and is good only until that list changes.
RoomPlayer* RoomClient::FindPlayer(int actor) {
  for (RoomPlayer& p : players_)
    if (p.actorNumber == actor) return &p;
  return nullptr;
}

// Null when the master's number isn't in the list, as after ClearRoom has emptied it.
const RoomPlayer* RoomClient::MasterClient() const {
  for (const RoomPlayer& p : players_)
    if (p.actorNumber == masterActor_) return &p;
  return nullptr;
}

void RoomClient::OnMessage(rooms::Message& message) {
  using namespace rooms;
  // While Leaving, room messages still count, since the room is only given up when LeftRoom
  // arrives. In any other state outside a room they are ignored.
  bool lateForRoom = !InRoom() && state_ != RoomClientState::Leaving;  // room traffic after we left
  auto handlers = protocol::Overloaded{
      [&](Welcome& welcome) {
        // Second half of a RoomServedElsewhere move. joinRequest_ holds the request as sealed for
        // the old host, so a copy gets the new password and is sent. The original stays, and move_
        // is None again, so this host may in turn name another one.
        if (move_ == Move::Connecting && joinRequest_) {
          move_ = Move::None;  // arrived: ask again where the room is served
          roomKey_ = welcome.roomKey;
          challenge_ = welcome.challenge;
          rooms::Message again = *joinRequest_;
          // The password is sealed anew, to this host's key and challenge.
          std::optional<std::string> sealed = Seal(joinPassword_);
          if (!sealed) return;
          if (auto* create = std::get_if<rooms::CreateRoom>(&again)) create->sealedPassword = *sealed;
          if (auto* join = std::get_if<rooms::JoinRoom>(&again)) join->sealedPassword = *sealed;
          SendMessage(again);
          return;
        }
        if (state_ != RoomClientState::Greeting) return;
        roomKey_ = welcome.roomKey;
        challenge_ = welcome.challenge;
        if (redirectedJoin_) {
          // Reached the room's own server: the join goes on there, unseen by the game, its
          // password sealed anew to this server's key and challenge.
          SetState(RoomClientState::Joining);
          rooms::JoinRoom join = std::move(*redirectedJoin_);
          redirectedJoin_.reset();
          // Until this line the sealedPassword field of redirectedJoin_ holds the plain password,
          // put there by FollowRedirect. The join must not be sent before Seal has replaced it.
          std::optional<std::string> sealed = Seal(join.sealedPassword);
          if (!sealed) return;
          join.sealedPassword = std::move(*sealed);
          SendMessage(join);
          return;
        }
        SetState(RoomClientState::ConnectedToMaster);
        Fire(OnConnected);
        // The state is checked again because an OnConnected handler may have changed it, for
        // instance by calling Disconnect. OnLeftRoom below is followed by the same check.
        if (state_ == RoomClientState::ConnectedToMaster) Fire(OnConnectedToMaster);
      },
      [&](Refused& refused) { OnRefused(refused); },
      [&](LobbyJoined&) {
        inLobby_ = true;
        Fire(OnJoinedLobby);
      },
      [&](LobbyLeft&) {
        inLobby_ = false;
        roomList_.clear();
        Fire(OnLeftLobby);
      },
      [&](rooms::RoomList& list) {
        // A complete list starts afresh; otherwise entries are merged by room name. A page with
        // `complete` and `more` set, followed by one with neither, clears once, merges both and
        // fires a single update. Removal of an unknown room is ignored.
        if (list.complete) roomList_.clear();
        for (RoomInfo& info : list.rooms) {
          auto it = std::find_if(roomList_.begin(), roomList_.end(),
                                 [&](const RoomInfo& r) { return r.name == info.name; });
          if (info.removed) {
            if (it != roomList_.end()) roomList_.erase(it);
          } else if (it != roomList_.end()) {
            *it = info;
          } else {
            roomList_.push_back(info);
          }
        }
        if (!list.more) Fire(OnRoomListUpdate, roomList_);
      },
      [&](rooms::JoinedRoom& joined) { OnJoined(joined); },
      [&](rooms::RoomServedElsewhere& where) { OnServedElsewhere(where); },
      [&](rooms::GameResult& result) {
        if (InRoom()) Fire(OnGameResult, result.result);
      },
      [&](rooms::LeftRoom&) {
        // Also accepted in InRoom, so the server can end the stay without a LeaveRoom call. The
        // room is cleared before OnLeftRoom, whose handler therefore finds no players or
        // properties.
        if (state_ != RoomClientState::Leaving && state_ != RoomClientState::InRoom) return;
        ClearRoom();
        SetState(RoomClientState::ConnectedToMaster);
        Fire(OnLeftRoom);
        if (state_ == RoomClientState::ConnectedToMaster) Fire(OnConnectedToMaster);
      },
      [&](PlayerJoined& pj) {
        if (lateForRoom) return;
        // isLocal is false here because the local player enters the list through OnJoined. The
        // handler gets a copy, so its reference doesn't depend on players_ staying unchanged.
        players_.push_back({pj.player.actor, pj.player.name, false});
        RoomPlayer copy = players_.back();
        Fire(OnPlayerEnteredRoom, copy);
      },
      [&](PlayerLeft& pl) {
        if (lateForRoom) return;
        auto it = std::find_if(players_.begin(), players_.end(),
                               [&](const RoomPlayer& p) { return p.actorNumber == pl.actor; });
        if (it == players_.end()) return;
        // Copied before the erase, so the event can still describe the player after they have left
        // the list.
        RoomPlayer gone = *it;
        players_.erase(it);
        Fire(OnPlayerLeftRoom, gone);
      },
      [&](PlayerRenamed& renamed) {
        if (lateForRoom) return;
        if (RoomPlayer* p = FindPlayer(renamed.player.actor)) p->name = renamed.player.name;
      },
      [&](MasterChanged& mc) {
        if (lateForRoom) return;
        // Stored even if the actor isn't in players_; in that case no event fires.
        masterActor_ = mc.actor;
        if (const RoomPlayer* master = MasterClient()) {
          RoomPlayer copy = *master;
          Fire(OnMasterClientSwitched, copy);
        }
      },
      [&](RoomPropertiesChanged& props) {
        if (lateForRoom) return;
        // Merges: keys that the message doesn't name keep their values. The event carries only the
        // changed ones, while GetRoomProperty already sees the merged result.
        for (auto& [key, value] : props.properties) properties_[key] = value;
        Fire(OnRoomPropertiesUpdate, props.properties);
      },
      [&](RemoteCallEvent& call) {
        if (lateForRoom) return;
        RemoteCallInfo info{call.sender, call.viewId, std::move(call.name), std::move(call.args)};
        // The event comes before the view lookup, so a handler that registers the view here still
        // gets the call delivered to it.
        Fire(OnRemoteCallReceived, info);
        auto it = views_.find(info.viewId);
        NetworkView* view = it == views_.end() ? nullptr : it->second.get();
        if (!view) {
          engine::Log::Warning("rooms: remote call \"" + info.name + "\" for unknown network ID " +
                               std::to_string(info.viewId) + "; dropped");
          return;
        }
        view->Invoke(info);
      },
      [&](InstantiateEvent& inst) {
        if (lateForRoom) return;
        SpawnRemote(inst);
      },
      [&](DestroyEvent& destroyed) {
        if (lateForRoom) return;
        if (NetworkView* view = FindView(destroyed.viewId)) engine::Destroy(&view->gameObject());
      },
      [&](ClientToServer auto&) {
        // Takes the message types that only a client sends. std::visit compiles only if each type
        // in the variant has a handler, so a new server message needs its own lambda above.
        if (lateForRoom) return;
        engine::Log::Warning("rooms: dropped an unexpected message from the server");
      },
  };
  std::visit(handlers, message);
}

void RoomClient::OnRefused(const rooms::Refused& refused) {
  using rooms::MessageType;
  int code = static_cast<int>(refused.code);
  engine::Log::Warning("rooms: server refused (" + std::to_string(code) + "): " + refused.message);
  switch (refused.request) {
    case MessageType::Hello: {
      // Read before EndConnection resets move_. During a move the game was already connected, so a
      // refused hello counts as a disconnect, not as a failed connection attempt.
      bool wasMoving = move_ != Move::None;
      EndConnection(DisconnectCause::ServerRefused);
      transport_->Disconnect();
      Fire(wasMoving ? OnDisconnected : OnFailedToConnect, DisconnectCause::ServerRefused);
      return;
    }
    case MessageType::CreateRoom:
      // Without joinRequest_, a late RoomServedElsewhere for this request is dropped. The state
      // returns to ConnectedToMaster before the event, so the handler may call CreateRoom or
      // JoinRoom at once.
      joinRequest_.reset();
      if (state_ == RoomClientState::Joining) SetState(RoomClientState::ConnectedToMaster);
      creating_ = false;
      return Fire(OnCreateRoomFailed, code, refused.message);
    case MessageType::JoinRoom:
      joinRequest_.reset();
      if (state_ == RoomClientState::Joining) SetState(RoomClientState::ConnectedToMaster);
      return Fire(OnJoinRoomFailed, code, refused.message);
    default:
      return Fire(OnOperationRefused, code, refused.message);
  }
}

// Actor 0 marks an answer that names another server instead of admitting the player. Otherwise all
// room fields are filled before the first event, so that handlers can read the whole room.
void RoomClient::OnJoined(rooms::JoinedRoom& joined) {
  if (state_ != RoomClientState::Joining) return;
  if (joined.actor == 0) return FollowRedirect(joined);
  SetState(RoomClientState::InRoom);
  joinPassword_.clear();
  mayRedirect_ = false;
  // Entering a room ends the lobby stay without an OnLeftLobby event.
  inLobby_ = false;
  roomList_.clear();
  roomName_ = joined.roomName;
  roomMaxPlayers_ = joined.maxPlayers;
  joinRequest_.reset();
  // The connected server is taken as the room's server unless the answer names a host of its own.
  roomServer_ = connectedTo_;
  if (!joined.host.empty()) roomServer_ = {joined.host, joined.port};
  actor_ = joined.actor;
  masterActor_ = joined.masterActor;
  // Network IDs are built from the actor number given for this room, so the count starts over with
  // it.
  nextViewSerial_ = 1;
  players_.clear();
  for (auto& p : joined.players) players_.push_back({p.actor, p.name, p.actor == actor_});
  properties_ = std::move(joined.properties);
  creating_ = false;
  if (joined.created) Fire(OnCreatedRoom);
  // Checked again because an OnCreatedRoom handler may already have left or disconnected.
  if (InRoom()) Fire(OnJoinedRoom);
}

void RoomClient::OnServedElsewhere(const rooms::RoomServedElsewhere& where) {
  if (state_ != RoomClientState::Joining || !joinRequest_ || move_ != Move::None || where.port == 0) {
    engine::Log::Warning("rooms: dropped an unexpected move to another host");
    return;
  }
  RoomEndpoint target{where.host.empty() ? connectedTo_.host : where.host, where.port};
  // From here on OnTransportEvent ignores messages and the disconnect of the old connection.
  move_ = Move::Pending;
  // Not from inside the old transport's poll: the next service call switches.
  Defer([this, target] { MoveTo(target); });
}

// Does nothing if the connection ended after the call was queued, since EndConnection resets
// move_. On success the state is still Joining, and the Welcome handler repeats the request.
void RoomClient::MoveTo(RoomEndpoint endpoint) {
  if (move_ != Move::Pending) return;
  transport_ = MakeRoomTransport();  // the old one says goodbye as it goes
  connectedTo_ = endpoint;
  if (!transport_->Connect(endpoint.host, endpoint.port, settings_.timeouts)) {
    engine::Log::Warning("rooms: cannot reach " + endpoint.host + ":" + std::to_string(endpoint.port));
    EndConnection(DisconnectCause::None);
    Fire(OnDisconnected, DisconnectCause::ConnectFailed);
    return;
  }
  move_ = Move::Connecting;
}

void RoomClient::FollowRedirect(const rooms::JoinedRoom& redirect) {
  // JoinRoom sets mayRedirect_ and the first redirect clears it. If the second server sends the
  // same join on again, it fails as RoomNotFound, so servers that point at each other can't keep
  // the client circling.
  if (redirect.host.empty() || !mayRedirect_) {
    engine::Log::Warning("rooms: room \"" + redirect.roomName + "\" was sent on again; not followed");
    SetState(RoomClientState::ConnectedToMaster);
    return Fire(OnJoinRoomFailed, int(rooms::ErrorCode::RoomNotFound),
                std::string(rooms::ErrorMessage(rooms::ErrorCode::RoomNotFound)));
  }
  mayRedirect_ = false;
  engine::Log::Info("rooms: room \"" + redirect.roomName + "\" is served by " + redirect.host + ":" +
                    std::to_string(redirect.port) + "; joining it there");
  redirectedJoin_ = rooms::JoinRoom{redirect.roomName, joinPassword_};
  // Set together with the state, so that the rest of the old connection's events are dropped until
  // the switch.
  redirectTarget_ = RoomEndpoint{redirect.host, redirect.port};
  inLobby_ = false;
  roomList_.clear();
  SetState(RoomClientState::Connecting);
  // The transport is replaced outside its own event loop, which is running this.
  Defer([this] { SwitchToRedirectTarget(); });
}

void RoomClient::SwitchToRedirectTarget() {
  if (!redirectTarget_ || state_ != RoomClientState::Connecting) return;
  connectedTo_ = *redirectTarget_;
  // Must be cleared before the new transport is polled, or OnTransportEvent would ignore its
  // events too. connectedTo_ already holds the target, which FailRedirect logs.
  redirectTarget_.reset();
  transport_ = MakeRoomTransport();  // the old one says goodbye as it goes
  if (!transport_->Connect(connectedTo_.host, connectedTo_.port, settings_.timeouts))
    FailRedirect(DisconnectCause::ConnectFailed);
}

// Fires two events: the join failed, and the connection to the first server was given up for it,
// so the client is now Disconnected as well.
void RoomClient::FailRedirect(DisconnectCause cause) {
  engine::Log::Warning("rooms: cannot reach the server of the room at " + connectedTo_.host + ":" +
                       std::to_string(connectedTo_.port));
  redirectedJoin_.reset();
  EndConnection(cause);
  Fire(OnJoinRoomFailed, int(rooms::ErrorCode::RoomNotFound),
       std::string("The server of this room cannot be reached."));
  Fire(OnDisconnected, cause);
}

// Destroys the networked creations of every player, not just this one's. Handles are resolved
// first because an object may be gone already. Views placed by the scene aren't in spawned_ and
// stay registered.
void RoomClient::ClearRoom() {
  for (engine::ObjectHandle h : spawned_)
    if (engine::GameObject* o = engine::ResolveObject(h)) engine::Destroy(o);
  spawned_.clear();
  roomName_.clear();
  players_.clear();
  properties_.clear();
  actor_ = masterActor_ = 0;
}

// True means only that the request was sent; inLobby_ changes when the server's LobbyJoined
// arrives. LeaveLobby waits for LobbyLeft in the same way.
bool RoomClient::JoinLobby() {
  if (state_ != RoomClientState::ConnectedToMaster) return false;
  return SendMessage(rooms::JoinLobby{});
}

bool RoomClient::LeaveLobby() {
  if (!inLobby_) return false;
  return SendMessage(rooms::LeaveLobby{});
}

// While not connected the name is just stored, and the next Hello carries it.
void RoomClient::SetPlayerName(std::string name) {
  playerName_ = std::move(name);
  if (IsConnected()) SendMessage(rooms::SetPlayerName{playerName_});
}

bool RoomClient::CreateRoom(std::string name, RoomOptions options) {
  if (state_ != RoomClientState::ConnectedToMaster) return false;
  // The password never travels as a property: a text one moves into the sealed field.
  if (auto it = options.properties.find("password"); it != options.properties.end()) {
    if (const auto* text = std::get_if<std::string>(&it->second)) {
      if (options.password.empty()) options.password = *text;
      options.properties.erase(it);
    }
  }
  std::optional<std::string> sealed = Seal(options.password);
  if (!sealed) return false;
  rooms::CreateRoom m{std::move(name), options.maxPlayers, options.isVisible,
                      options.isOpen,  std::move(*sealed), std::move(options.properties)};
  if (!SendMessage(m)) return false;
  // Set only after a successful send, so a failed one leaves the client in ConnectedToMaster. This
  // is early enough, because answers are read only in Service.
  joinRequest_ = m;
  joinPassword_ = options.password;  // kept in memory for a move to another host
  SetState(RoomClientState::Joining);
  creating_ = true;
  return true;
}

bool RoomClient::JoinRoom(std::string name, std::string password) {
  if (state_ != RoomClientState::ConnectedToMaster) return false;
  std::optional<std::string> sealed = Seal(password);
  if (!sealed) return false;
  rooms::JoinRoom m{std::move(name), std::move(*sealed)};
  if (!SendMessage(m)) return false;
  joinRequest_ = m;
  joinPassword_ = std::move(password);  // kept in memory for a move to the room's own server
  SetState(RoomClientState::Joining);
  mayRedirect_ = true;
  return true;
}

// InRoom turns false at once, and with it IsMasterClient and SendRemoteCall, but players and
// properties remain until LeftRoom arrives.
bool RoomClient::LeaveRoom() {
  if (state_ != RoomClientState::InRoom) return false;
  if (!SendMessage(rooms::LeaveRoom{})) return false;
  SetState(RoomClientState::Leaving);
  return true;
}

// Properties of "password" and "map", both text, go out as two messages, the password first; a
// password alone sends one. If the password can't be sealed or sent, the other keys aren't sent
// either. properties_ changes only when the server reports the change.
bool RoomClient::SetRoomProperties(rooms::Properties properties) {
  if (!InRoom()) return false;
  if (auto it = properties.find("password"); it != properties.end()) {
    if (const auto* text = std::get_if<std::string>(&it->second)) {
      std::optional<std::string> sealed = Seal(*text);
      if (!sealed || !SendMessage(rooms::SetRoomPassword{std::move(*sealed)})) return false;
      properties.erase(it);
      if (properties.empty()) return true;
    }
  }
  return SendMessage(rooms::SetRoomProperties{std::move(properties)});
}

// The pointer leads into properties_, so use it at once and don't keep it across a Service call,
// which may change or clear the map.
const rooms::Value* RoomClient::GetRoomProperty(std::string_view key) const {
  auto it = properties_.find(std::string(key));
  return it == properties_.end() ? nullptr : &it->second;
}

// Empty both for a missing key and for a value that isn't text.
std::optional<std::string> RoomClient::GetRoomPropertyText(std::string_view key) const {
  const rooms::Value* v = GetRoomProperty(key);
  if (const auto* text = v ? std::get_if<std::string>(v) : nullptr) return *text;
  return std::nullopt;
}

// Doesn't run the handler here: it runs, for this player too, when the call arrives back from the
// server.
bool RoomClient::SendRemoteCall(int viewId, std::string name, std::vector<RemoteValue> args) {
  if (!InRoom()) return false;  // outside a room a call goes nowhere
  return SendMessage(rooms::RemoteCall{viewId, std::move(name), std::move(args)});
}

void RoomClient::RegisterView(NetworkView& view) {
  auto it = views_.find(view.viewID);
  if (it != views_.end() && it->second.get() && it->second.get() != &view)
    engine::Log::Warning("rooms: network ID " + std::to_string(view.viewID) +
                         " registered twice; the newer wins");
  view.client_ = this;
  views_[view.viewID] = engine::Handle<NetworkView>(&view);
}

// Looks up by viewID, which must therefore not change after RegisterView. The entry is erased only
// if it is dead or belongs to this view, so an older view that lost its ID to a newer one doesn't
// remove the newer one.
void RoomClient::UnregisterView(NetworkView& view) {
  auto it = views_.find(view.viewID);
  if (it != views_.end() && (!it->second.get() || it->second.get() == &view)) views_.erase(it);
  view.client_ = nullptr;
}

NetworkView* RoomClient::FindView(int viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

// With 1000 IDs per actor, actor 3 gets 3001 first and 3999 last, then 0. IDs already taken by a
// live view are skipped. The serial only moves forward within a room, so the ID of a destroyed
// object isn't given out again.
int RoomClient::AllocateViewId() {
  if (!InRoom()) return 0;
  while (nextViewSerial_ < rooms::kViewIdsPerActor) {
    int id = actor_ * rooms::kViewIdsPerActor + nextViewSerial_++;
    if (!FindView(id)) return id;
  }
  return 0;
}

namespace {

// Shared by local and remote creation, so both sides set up the view alike. viewID has to be set
// before RegisterView, which files the view under it.
engine::GameObject* BuildNetworked(RoomClient& client, const std::string& templateName, int viewId,
                                   int creator, engine::Vector3 position, engine::Quaternion rotation) {
  engine::GameObject* object = engine::Instantiate(templateName, position, rotation);
  if (!object) return nullptr;
  NetworkView* view = object->GetComponent<NetworkView>();
  if (!view) view = &object->AddComponent<NetworkView>();
  view->viewID = viewId;
  view->creatorActor = creator;
  view->templateName = templateName;
  client.RegisterView(*view);
  return object;
}

}  // namespace

engine::GameObject* RoomClient::Instantiate(std::string_view templateName, engine::Vector3 position,
                                            engine::Quaternion rotation) {
  if (!InRoom()) return nullptr;
  engine::Engine* e = engine::Engine::Current();
  // Checked before an ID is used and before anything is sent, so that peers aren't told to build
  // something unknown here.
  if (!e || !e->templates().Find(templateName)) {
    engine::Log::Error("rooms: no template \"" + std::string(templateName) + "\" to create over the network");
    return nullptr;
  }
  int viewId = AllocateViewId();
  if (viewId == 0) {
    engine::Log::Error("rooms: this player's network IDs are used up");
    return nullptr;
  }
  // Sent before the object is built. If the send fails nothing is created, but the ID stays used
  // up.
  if (!SendMessage(rooms::Instantiate{viewId, std::string(templateName), ToWire(position), ToWire(rotation)}))
    return nullptr;
  engine::GameObject* object =
      BuildNetworked(*this, std::string(templateName), viewId, actor_, position, rotation);
  if (object) spawned_.push_back(object->handle());
  return object;
}

void RoomClient::SpawnRemote(const rooms::InstantiateEvent& event) {
  // A repeated event for a live ID, including one for an object this client made itself, creates
  // no second object.
  if (FindView(event.viewId)) return;  // already here
  engine::GameObject* object = BuildNetworked(*this, event.templateName, event.viewId, event.actor,
                                              FromWire(event.position), FromWire(event.rotation));
  if (!object) {
    engine::Log::Error("rooms: cannot create \"" + event.templateName + "\" for network ID " +
                       std::to_string(event.viewId));
    return;
  }
  spawned_.push_back(object->handle());
}

bool RoomClient::DestroyNetworked(int viewId) {
  NetworkView* view = FindView(viewId);
  // Views placed by the scene have creatorActor 0 and can't be destroyed this way, even by the
  // master client. The local object goes only after the request was sent, so a failed send leaves
  // it in place.
  if (!InRoom() || !view || view->creatorActor == 0) return false;
  if (view->creatorActor != actor_ && !IsMasterClient()) return false;
  if (!SendMessage(rooms::DestroyObject{viewId})) return false;
  engine::Destroy(&view->gameObject());
  return true;
}

}  // namespace platform

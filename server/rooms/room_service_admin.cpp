// The room service's side of the host's admin door: what it lists, and closing a room or removing
// a player with the notices the protocol already has.
#include <algorithm>

#include "server/rooms/room_service.h"

namespace rooms {

void RoomService::AppendAdminRooms(std::vector<server::AdminRoom>& out) const {
  for (const auto& [key, realm] : realms_) {
    for (const auto& [name, room] : realm->rooms) {
      server::AdminRoom view;
      view.name = room->name;
      view.region = RegionName(realm->key.region);
      view.gameVersion = realm->key.gameVersion;
      view.thread = options_.shard;
      view.port = room->port;
      view.master = room->masterActor;
      view.inGame = room->game.playing();
      view.maxPlayers = room->maxPlayers;
      for (const Member& m : room->members) view.players.push_back({m.actor, m.session->name});
      out.push_back(std::move(view));
    }
  }
}

RoomService::Room* RoomService::FindAdminRoom(const server::AdminRoomRef& ref) {
  for (auto& [key, realm] : realms_) {
    if (!ref.region.empty() && ref.region != RegionName(realm->key.region)) continue;
    if (!ref.gameVersion.empty() && ref.gameVersion != realm->key.gameVersion) continue;
    auto it = realm->rooms.find(ref.name);
    if (it != realm->rooms.end()) return it->second.get();
  }
  return nullptr;
}

server::AdminResult RoomService::CloseRoom(const server::AdminRoomRef& ref) {
  Room* room = FindAdminRoom(ref);
  if (!room) return {server::AdminOutcome::NoSuchRoom};
  std::vector<Session*> members;
  for (const Member& m : room->members) members.push_back(m.session);
  Log(base::LogLevel::Info, "admin_room_closed",
      {{"room", room->name}, {"region", RegionName(room->realm->key.region)}, {"players", members.size()}});
  // The notice first, so that each member reads its LeftRoom as the room's end, not its own leave.
  for (Session* s : members) {
    metrics_->Refused(ErrorCode::RoomClosed);
    SendTo(*s, Refused{MessageType(0), ErrorCode::RoomClosed, "The room was closed by the server's host."});
  }
  // The last one out removes the room: `room` is gone after the loop.
  for (Session* s : members) {
    LeaveCurrentRoom(*s, true);
    if (stopping_ && !SendsNewRoomsElsewhere()) outbox_.Disconnect(s->id, DisconnectReason::ShuttingDown);
  }
  return {server::AdminOutcome::Done, members.size()};
}

server::AdminResult RoomService::RemovePlayer(const server::AdminRoomRef& ref, int32_t actor) {
  Room* room = FindAdminRoom(ref);
  if (!room) return {server::AdminOutcome::NoSuchRoom};
  auto member = std::find_if(room->members.begin(), room->members.end(),
                             [actor](const Member& m) { return m.actor == actor; });
  if (member == room->members.end()) return {server::AdminOutcome::NoSuchPlayer};
  Session& s = *member->session;
  PeerId peer = s.id;
  Log(base::LogLevel::Info, "admin_player_removed",
      {{"room", room->name}, {"actor", actor}, {"player", s.name}, {"peer", peer}, {"address", s.address}});
  metrics_->Refused(ErrorCode::Kicked);
  SendTo(s, Refused{MessageType(0), ErrorCode::Kicked, "You were removed from the server by its host."});
  RemoveSession(peer, DisconnectKind::Refused);         // the room hears PlayerLeft; s is gone from here on
  outbox_.Disconnect(peer, DisconnectReason::Refused);  // after the notice, as a refused hello is
  return {server::AdminOutcome::Done, 1};
}

}  // namespace rooms

/*
 * Sends the position of the marker this peer created and moves the other players' markers to the
 * positions received. Start registers the call on the marker's network view, with an empty handler
 * for the own marker and a moving one for the rest. Update then sends at intervals, for the own
 * marker only. IsOwnMarker decides between the two roles.
 */
#include "game/multiplayer/player_marker_sync.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/graphics/mesh_renderer.h"
#include "platform/rooms/network_view.h"
#include "platform/rooms/room_client.h"

namespace game {

bool PlayerMarkerSync::IsOwnMarker() const {
  const platform::NetworkView* view = GetComponent<platform::NetworkView>();
  const platform::RoomClient* client = view ? view->client() : nullptr;
  // A creator of 0 is not counted as own, even if the local actor number is 0 too.
  return client && view->creatorActor != 0 && view->creatorActor == client->LocalActorNumber();
}

void PlayerMarkerSync::Start() {
  platform::NetworkView* view = GetComponent<platform::NetworkView>();
  if (!view) {
    engine::Log::Error("PlayerMarkerSync on " + gameObject().name + " has no network view");
    return;
  }
  if (IsOwnMarker()) {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
    // The room sends every call back to its sender too: the echo of this marker's own positions.
    view->RegisterRemoteCall(kPositionCall, {platform::RemoteValueType::Vector},
                             [](const platform::RemoteCallInfo&) {});
    return;
  }
  // The callback holds a handle, not this, because the view may keep it after the component is
  // gone; get() then gives null and the call is ignored.
  engine::Handle<PlayerMarkerSync> self(this);
  view->RegisterRemoteCall(kPositionCall, {platform::RemoteValueType::Vector},
                           [self](const platform::RemoteCallInfo& call) {
                             PlayerMarkerSync* sync = self.get();
                             if (!sync) return;
                             const platform::NetworkView* v = sync->GetComponent<platform::NetworkView>();
                             if (!v || call.senderActor != v->creatorActor) {
                               engine::Log::Warning("PlayerMarkerSync: ignored a position for player " +
                                                    std::to_string(v ? v->creatorActor : 0) +
                                                    " from player " + std::to_string(call.senderActor));
                               return;
                             }
                             sync->transform().SetPosition(platform::FromWire(*call.Get<rooms::Vec3>(0)));
                           });
}

void PlayerMarkerSync::Update() {
  if (!IsOwnMarker()) return;
  sinceSent_ += engine::Time::deltaTime();
  if (sinceSent_ < kSendInterval) return;
  // Restarts at zero and drops the surplus: with frames of 0.03 s the sum first passes 0.1 at
  // 0.12, so a position goes out every fourth frame.
  sinceSent_ = 0;
  platform::NetworkView* view = GetComponent<platform::NetworkView>();
  view->client()->SendRemoteCall(view->viewID, kPositionCall, {platform::ToWire(transform().position())});
}

}  // namespace game

/*
 * Copies the main camera's position onto a marker object every frame, in a single routine.
 * Starting on another marker ends the old routine and removes the old marker first. Stopping and
 * destruction both go through RemoveMarker, which offers the marker to the network and destroys it
 * locally when the network declines.
 */
#include "game/throwing/move_player_object.h"

#include "engine/core/engine.h"
#include "game/multiplayer/multiplayer_connect.h"

namespace game {

void MovePlayerObject::MoveObjectToCamera(engine::GameObject* playerObject) {
  StopRoutine(routine_);
  // Passing the marker already held keeps it alive and just restarts its routine.
  if (player.get() != playerObject) RemoveMarker();
  player = engine::Handle<engine::GameObject>(playerObject);
  routine_ = StartRoutine(KeepObjectOnCamera(player));
}

void MovePlayerObject::StopMoveObjectToCamera() {
  StopRoutine(routine_);
  RemoveMarker();
}

void MovePlayerObject::OnDestroy() {
  RemoveMarker();
  if (Instance == this) Instance = nullptr;
}

// A networked marker goes for every player; one that is not (or a room already left) goes here.
void MovePlayerObject::RemoveMarker() {
  engine::GameObject* marker = player.get();
  // Cleared before anything is destroyed, so a second call, such as a stop followed by OnDestroy,
  // finds no marker and does nothing.
  player = {};
  if (!marker) return;
  MultiplayerConnect* net = MultiplayerConnect::Instance;
  if (!net || !net->DestroyNetworked(*marker)) engine::Destroy(marker);
}

engine::Routine MovePlayerObject::KeepObjectOnCamera(engine::Handle<engine::GameObject> marker) {
  for (;;) {
    // Looked up again each frame, so a replaced camera is followed; while camera or marker is
    // absent the loop idles instead of ending.
    engine::GameObject* cameraObject = engine::FindWithTag("MainCamera");
    if (auto* p = marker.get(); p && cameraObject)
      p->transform().SetPosition(cameraObject->transform().position());
    co_await engine::NextFrame();
  }
}

}  // namespace game

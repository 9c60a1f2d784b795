// Keeps the local player's networked marker at the camera during a multiplayer game, so that the
// other players see where this player stands. A new marker replaces the one before it, and the
// marker goes (on every peer) when it is stopped or when the game scene goes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class MovePlayerObject : public engine::Component {
 public:
  static inline MovePlayerObject* Instance = nullptr;

  engine::Handle<engine::GameObject> player;

  void MoveObjectToCamera(engine::GameObject* playerObject);
  // Stops following and destroys the marker.
  void StopMoveObjectToCamera();

  void Awake() override { Instance = this; }
  void OnDestroy() override;

 private:
  engine::Routine KeepObjectOnCamera(engine::Handle<engine::GameObject> marker);
  void RemoveMarker();
  engine::RoutineHandle routine_;
};

}  // namespace game

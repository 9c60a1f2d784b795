// Keeps the local player's networked marker at the camera during a multiplayer game, so that the
// other players see where this player stands.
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
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

 private:
  engine::Routine KeepObjectOnCamera(engine::Handle<engine::GameObject> marker);
  engine::RoutineHandle routine_;
};

}  // namespace game

#include "game/throwing/move_player_object.h"

#include "engine/core/engine.h"

namespace game {

void MovePlayerObject::MoveObjectToCamera(engine::GameObject* playerObject) {
  player = engine::Handle<engine::GameObject>(playerObject);
  routine_ = StartRoutine(KeepObjectOnCamera(player));
}

void MovePlayerObject::StopMoveObjectToCamera() {
  StopRoutine(routine_);
  if (auto* p = player.get()) engine::Destroy(p);
}

engine::Routine MovePlayerObject::KeepObjectOnCamera(engine::Handle<engine::GameObject> marker) {
  for (;;) {
    engine::GameObject* cameraObject = engine::FindWithTag("MainCamera");
    if (auto* p = marker.get(); p && cameraObject)
      p->transform().SetPosition(cameraObject->transform().position());
    co_await engine::NextFrame();
  }
}

}  // namespace game

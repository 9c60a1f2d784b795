#include "game/scenes/persistent_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/sound_manager.h"

namespace game::scenes {

void BuildPersistentScene(engine::Scene& scene) {
  SoundManager::AddTo(scene.CreateGameObject("SoundManager"));
  scene.CreateGameObject("MultiplayerConnect").AddComponent<MultiplayerConnect>();
}

}  // namespace game::scenes

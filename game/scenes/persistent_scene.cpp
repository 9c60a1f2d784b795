#include "game/scenes/persistent_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/storage/settings.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/services/ad_manager.h"
#include "game/session/sound_manager.h"

namespace game::scenes {

void BuildPersistentScene(engine::Scene& scene) {
  SoundManager::AddTo(scene.CreateGameObject("SoundManager"));
  scene.CreateGameObject("MultiplayerConnect").AddComponent<MultiplayerConnect>();
  auto& ads = scene.CreateGameObject("AdManager").AddComponent<AdManager>();
  const engine::Settings& settings = engine::Settings::Instance();
  ads.GameIdAndroid = settings.GetString("ads.gameIdAndroid");
  ads.GameIdIOS = settings.GetString("ads.gameIdIOS");
  ads.TestMode = settings.GetBool("ads.testMode", true);
}

}  // namespace game::scenes

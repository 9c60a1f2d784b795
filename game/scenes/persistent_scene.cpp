#include "game/scenes/persistent_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/storage/settings.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/services/ad_manager.h"
#include "game/services/login.h"
#include "game/services/register.h"
#include "game/session/sound_manager.h"

namespace game::scenes {

void BuildPersistentScene(engine::Scene& scene) {
  SoundManager::AddTo(scene.CreateGameObject("SoundManager"));
  scene.CreateGameObject("MultiplayerConnect").AddComponent<MultiplayerConnect>();
  // The account login and registration the multiplayer button goes through.
  engine::GameObject& accounts = scene.CreateGameObject("Accounts");
  accounts.AddComponent<Login>();  // the service client already has the title of the "titleId" setting
  accounts.AddComponent<Register>();
  auto& ads = scene.CreateGameObject("AdManager").AddComponent<AdManager>();
  const engine::Settings& settings = engine::Settings::Instance();
  ads.GameIdAndroid = settings.GetString("ads.gameIdAndroid");
  ads.GameIdIOS = settings.GetString("ads.gameIdIOS");
  ads.TestMode = settings.GetBool("ads.testMode", true);
}

}  // namespace game::scenes

#include "apps/sortsmash/desktop_game.h"

#include <memory>

#include "apps/sortsmash/autoplay_mode.h"
#include "apps/sortsmash/demo_scene.h"
#include "apps/sortsmash/desktop_shortcuts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "game/device/application_manager.h"
#include "game/scenes/build_list.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"
#include "platform/gyroscope/gyroscope_factory.h"

namespace app {

namespace {
std::unique_ptr<AutoplayBot> gBot;

void AddShortcuts() {
  engine::GameObject& keys = engine::GameObject::Create("DesktopShortcuts");
  engine::DontDestroyOnLoad(keys);
  keys.AddComponent<game::ApplicationManager>();
  keys.AddComponent<DesktopShortcuts>();
}
}  // namespace

bool StartDesktopGame(engine::Engine& engine, const AppOptions& options) {
  // The window has no gyroscope of its own: by default the mouse stands in for one (hold G).
  platform::InstallGyroscope(
      platform::MakeGyroscope(engine::Settings::Instance().GetString("gyroscope", "simulated")));
  if (options.demo) {
    InstallDemoScene(engine);
    return engine.scenes().LoadSceneNow(0) != nullptr;
  }
  if (options.gyroRig) {
    game::scenes::InstallGameScenes(engine);
    if (!engine.scenes().LoadSceneNow(game::scenes::kGyroRigSceneName)) return false;
    AddShortcuts();
    return true;
  }
  platform::Analytics::Install(platform::MakeAnalyticsService());
  platform::Analytics::Initialize();
  if (options.autoplay) gBot = std::make_unique<AutoplayBot>(options.seed, options.autoplayRandom, 90);
  if (!StartSingleplayerGame(engine)) {
    engine::Log::Error("The game's screens did not come up");
    return false;
  }
  AddShortcuts();
  return true;
}

void BeforeDesktopFrame(engine::Engine&) {
  if (gBot && !gBot->GameOver()) gBot->Act();
}

void EndDesktopGame() {
  gBot.reset();
}

}  // namespace app

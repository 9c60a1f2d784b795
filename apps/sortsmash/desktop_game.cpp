#include "apps/sortsmash/desktop_game.h"

#include <memory>

#include "apps/sortsmash/autoplay_mode.h"
#include "apps/sortsmash/demo_scene.h"
#include "apps/sortsmash/desktop_shortcuts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"

namespace app {

namespace {
std::unique_ptr<AutoplayBot> gBot;
}  // namespace

bool StartDesktopGame(engine::Engine& engine, const AppOptions& options) {
  if (options.demo) {
    InstallDemoScene(engine);
    return engine.scenes().LoadSceneNow(0) != nullptr;
  }
  platform::Analytics::Install(platform::MakeAnalyticsService());
  platform::Analytics::Initialize();
  if (options.autoplay) gBot = std::make_unique<AutoplayBot>(options.seed, options.autoplayRandom, 90);
  if (!StartSingleplayerGame(engine)) {
    engine::Log::Error("The game's screens did not come up");
    return false;
  }
  engine::GameObject& keys = engine::GameObject::Create("DesktopShortcuts");
  engine::DontDestroyOnLoad(keys);
  keys.AddComponent<DesktopShortcuts>();
  return true;
}

void BeforeDesktopFrame(engine::Engine&) {
  if (gBot && !gBot->GameOver()) gBot->Act();
}

void EndDesktopGame() {
  gBot.reset();
}

}  // namespace app

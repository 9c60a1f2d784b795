#include "apps/sortsmash/desktop_game.h"

#include <cstdio>
#include <memory>

#include "apps/sortsmash/autoplay_mode.h"
#include "apps/sortsmash/camera_image_view.h"
#include "apps/sortsmash/demo_scene.h"
#include "apps/sortsmash/desktop_shortcuts.h"
#include "apps/sortsmash/embedded_account_server.h"
#include "apps/sortsmash/placement_bot.h"
#include "apps/sortsmash/prop_sheet.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/settings.h"
#include "game/device/application_manager.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/build_list.h"
#include "game/services/leaderboard_handler.h"
#include "platform/accounts/account_service.h"
#include "platform/accounts/account_services_setup.h"
#include "platform/ads/ads.h"
#include "platform/ads/ads_factory.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"
#include "platform/ar/ar_tracker_factory.h"
#include "platform/gameservices/game_services.h"
#include "platform/gyroscope/gyroscope_factory.h"
#include "platform/securestore/secure_store.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_devices.h"
#endif

namespace app {

namespace {
std::unique_ptr<AutoplayBot> gBot;
bool gQuitWhenBotIsDone = false;  // a live window closes once the bot has played its games
std::unique_ptr<PlacementBot> gPlacementBot;
platform::AccountServerEndpoint gAccounts;  // owns the game's own server when there is one

// Accounts, sign-in and the leaderboard; without them the game is played offline.
void StartAccountServices(const AppOptions& options) {
  std::optional<std::filesystem::path> dataDirectory = engine::DataDirectory::Ensure();
  const engine::Settings& settings = engine::Settings::Instance();
  platform::AccountServicesOptions accountOptions;
  accountOptions.serverUrl = settings.GetString("accounts.url");
  accountOptions.caFile = settings.GetString("accounts.ca-file");
  accountOptions.titleId = settings.GetString("titleId", platform::kDefaultTitleId);
  accountOptions.profile = options.profile;
  accountOptions.startEmbedded = StartEmbeddedAccountServer;
  if (accountOptions.serverUrl.empty() && !dataDirectory) {
    engine::Log::Warning("No data directory for the game's own account server: playing offline");
    return;
  }
  if (dataDirectory) accountOptions.dataDirectory = *dataDirectory;
  gAccounts = platform::SetUpAccountServices(accountOptions);
  if (!gAccounts.error.empty()) {
    engine::Log::Warning("Accounts and the leaderboard are off: " + gAccounts.error);
    return;
  }
  engine::Start(game::LeaderboardHandler::Authenticate(), "Authenticate");
}

void AddShortcuts() {
  engine::GameObject& keys = engine::GameObject::Create("DesktopShortcuts");
  engine::DontDestroyOnLoad(keys);
  keys.AddComponent<game::ApplicationManager>();
  keys.AddComponent<DesktopShortcuts>();
  keys.AddComponent<CameraImageView>();
}
}  // namespace

bool StartDesktopGame(engine::Engine& engine, const AppOptions& options) {
  // The window has no gyroscope of its own: by default the mouse stands in for one (hold G).
  platform::InstallGyroscope(
      platform::MakeGyroscope(engine::Settings::Instance().GetString("gyroscope", "simulated")));
#ifdef __EMSCRIPTEN__
  // In the browser the page's sound and its orientation events (with the mouse standing in until
  // the first one) are the devices.
  platform::InstallWebDevices(options.mute);
#endif
  if (options.demo) {
    InstallDemoScene(engine);
    return engine.scenes().LoadSceneNow(0) != nullptr;
  }
  if (options.propSheet) {
    InstallPropSheet(engine);
    return engine.scenes().LoadSceneNow(0) != nullptr;
  }
  if (options.gyroRig) {
    game::scenes::InstallGameScenes(engine);
    if (!engine.scenes().LoadSceneNow(game::scenes::kGyroRigSceneName)) return false;
    AddShortcuts();
    return true;
  }
  // The AR plane manager starts the analytics service when the AR scene starts.
  platform::Analytics::Install(platform::MakeAnalyticsService());
  platform::Advertising::Install(platform::MakeConfiguredAdvertisingService());
  // The window's camera is the phone: keys and the mouse move it through the simulated room.
  platform::InstallArTracker(platform::MakeArTracker("simulated"));
  StartAccountServices(options);
  // The front door: the safety warning, the scan and the placement, then the game's screens.
  game::scenes::InstallGameScenes(engine);
  if (!engine.scenes().LoadSceneNow(game::scenes::kARSceneIndex)) return false;
  const bool guided = game::scenes::PlacementMode() == game::scenes::kGuidedPlacement;
  if (options.autoplay) {
    // The bot walks the whole road in the window, leaving each screen up long enough to read.
    gBot = std::make_unique<AutoplayBot>(options.seed, options.autoplayRandom, 90, options.games, guided);
    // Screenshot and bench runs end after their frames; the bot then waits at the main menu.
    gQuitWhenBotIsDone = options.screenshotPath.empty() && options.benchFrames == 0;
  } else if (options.placementBot) {
    gPlacementBot =
        std::make_unique<PlacementBot>(PlacementBot::Options{.guided = guided, .answerDelayFrames = 45});
  }
  AddShortcuts();
  return true;
}

void BeforeDesktopFrame(engine::Engine&) {
  if (gPlacementBot && !gPlacementBot->done()) gPlacementBot->Act();
  if (!gBot) return;
  if (!gBot->Done()) return gBot->Act();
  if (gQuitWhenBotIsDone) engine::Application::Quit();
}

void EndDesktopGame() {
  // The window's autoplay reports the same line as a headless one, however the window ended.
  if (gBot) std::printf("%s\n", gBot->Result().ToJson().c_str());
  gBot.reset();
  gPlacementBot.reset();
  platform::SetGameServices(nullptr);
  platform::SetAccountService(nullptr);
  platform::SetSecureStore(nullptr);
  gAccounts = {};
}

}  // namespace app

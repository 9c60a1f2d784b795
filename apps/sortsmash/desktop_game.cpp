#include "apps/sortsmash/desktop_game.h"

#include "apps/sortsmash/demo_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "game/conveyor/check_prop.h"
#include "game/scenes/build_list.h"
#include "game/session/game_assets.h"
#include "game/session/smash_session_controller.h"
#include "game/ui/ui_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"

namespace app {

namespace {

// Until the game's own screens are in, the summary moves straight on to the next stage.
class DesktopStageFlow : public game::UIManager {
 public:
  void ShowSummaryScreen(float, int) override { StartRoutine(NextStage()); }

 private:
  engine::Routine NextStage() {
    co_await engine::WaitForSeconds(1.0f);
    game::SmashSessionController* session = game::SmashSessionController::Instance;
    if (!session) co_return;
    session->LoadNextSmashStage();
    co_await engine::WaitForSeconds(0.5f);
    session->ResumeSmashSession();
  }
};

engine::Routine StartSession() {
  co_await engine::WaitUntil([] { return game::SmashSessionController::Instance != nullptr; });
  if (auto* session = game::SmashSessionController::Instance) {
    game::CheckProp::myScore = 0;
    session->LoadNextSmashStage();
    co_await engine::NextFrame();
    session->StartSmashSession();
  } else {
    engine::Log::Error("The Level scene has no session controller");
  }
}

}  // namespace

bool StartDesktopGame(engine::Engine& engine, const AppOptions& options) {
  if (options.demo) {
    InstallDemoScene(engine);
    return engine.scenes().LoadSceneNow(0) != nullptr;
  }
  platform::Analytics::Install(platform::MakeAnalyticsService());
  platform::Analytics::Initialize();
  game::scenes::InstallGameScenes(engine);
  if (!engine.scenes().LoadSceneNow(game::scenes::kARSceneIndex)) return false;
  engine.Step();  // the belt's start-up brings in the persistent scene

  auto& assets = game::GameAssets::Current();
  assets.IsSinglePlayer->Value = true;
  auto& flow = engine::GameObject::Create("DesktopStageFlow").AddComponent<DesktopStageFlow>();
  engine::DontDestroyOnLoad(flow.gameObject());
  flow.IsSinglePlayer = assets.IsSinglePlayer;
  engine.scenes().LoadSceneAsync(game::scenes::kLevelSceneIndex, engine::LoadSceneMode::Additive);
  flow.StartRoutine(StartSession());
  return true;
}

void BeforeDesktopFrame(engine::Engine&) {}

}  // namespace app

#include "apps/sortsmash/session_only_mode.h"

#include <cstdio>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/build_list.h"
#include "game/session/game_assets.h"
#include "game/session/game_score.h"
#include "game/session/smash_session_controller.h"
#include "game/ui/ui_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"

namespace app {

namespace {

// Stands in for the UI manager and the player: confirms every popup one frame after it opens and
// keeps the tallies of the game.
class SessionOnlyUI : public game::UIManager {
 public:
  int goodCollected = 0;
  int badCollected = 0;

  // No screens and no player data here: nothing to wire, store or show at start.
  void Start() override {}
  void UpdateLeaveText(int, const std::string&) override { ++goodCollected; }
  // No end-of-game screens here: the game scene stays, so its tallies can be read at the end.
  void ShowAdAtEndOfGame(bool) override {}
  void ShowSummaryScreen(float, int badPropsCollected) override {
    badCollected += badPropsCollected;
    StartRoutine(NextStage());
  }

 private:
  engine::Routine NextStage() {
    co_await engine::NextFrame();  // "Next Stage"
    game::SmashSessionController* session = game::SmashSessionController::Instance;
    if (!session) co_return;
    session->LoadNextSmashStage();
    co_await engine::NextFrame();  // "Got it!"
    session->ResumeSmashSession();
  }
};

}  // namespace

SessionSummary PlaySessionOnly(const SessionOnlyOptions& options) {
  engine::Engine engine(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
  engine::Random::InitState(options.seed);
  platform::Analytics::Install(platform::MakeAnalyticsService());
  platform::Analytics::Initialize();
  game::scenes::InstallGameScenes(engine);

  engine.scenes().LoadSceneNow(game::scenes::kARSceneIndex);
  // No scan: the belt stands with its top at the origin from the start.
  if (game::ARGamePlaneManager* placement = game::ARGamePlaneManager::Instance)
    placement->PlaceWithoutScanning({0, -game::scenes::kBeltRestHeight, 0});
  engine.Step();  // the belt's start-up brings in the persistent scene

  auto& assets = game::GameAssets::Current();
  assets.IsSinglePlayer->Value = true;
  auto& ui = engine::GameObject::Create("SessionOnlyUI").AddComponent<SessionOnlyUI>();
  ui.IsSinglePlayer = assets.IsSinglePlayer;

  auto load = engine.scenes().LoadSceneAsync(game::scenes::kLevelSceneIndex, engine::LoadSceneMode::Additive);
  engine.RunUntil([&] { return load->isDone(); }, 10);

  SessionSummary summary;
  game::SmashSessionController* session = game::SmashSessionController::Instance;
  if (!session) {
    engine::Log::Error("The Level scene has no session controller");
  } else {
    session->LoadFirstSmashStage();
    engine.Step();                 // the objective popup is up for a frame
    session->StartSmashSession();  // "Got it!"
    const double end = engine.time().time + options.maxSeconds;
    engine.RunUntil(
        [&] {
          return !game::SmashSessionController::Instance ||
                 game::SmashSessionController::Instance->state() == game::SmashSessionState::Over ||
                 engine.time().time >= end;
        },
        1 << 30);
    if (auto* s = game::SmashSessionController::Instance) {
      summary.stages = s->StageCount;
      summary.gameOver = s->state() == game::SmashSessionState::Over;
      ui.badCollected += s->BadPropsCollected;  // the stage under way when the time ran out
    }
  }
  summary.goodCollected = ui.goodCollected;
  summary.badCollected = ui.badCollected;
  summary.score = game::GameScore::Value();
  summary.gameSeconds = engine.time().time;
  summary.frames = engine.time().frameCount;
  return summary;
}

std::string SummaryLine(const SessionSummary& s) {
  char line[256];
  std::snprintf(line, sizeof line,
                "{\"stages\":%d,\"goodCollected\":%d,\"badCollected\":%d,\"score\":%d,\"gameSeconds\":%.2f,"
                "\"frames\":%lld}",
                s.stages, s.goodCollected, s.badCollected, s.score, s.gameSeconds, s.frames);
  return line;
}

int RunSessionOnly(const SessionOnlyOptions& options) {
  SessionSummary summary = PlaySessionOnly(options);
  std::printf("%s\n", SummaryLine(summary).c_str());
  return 0;
}

}  // namespace app

#include "apps/sortsmash/autoplay_mode.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "apps/sortsmash/placement_bot.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/build_list.h"
#include "game/scenes/game_ui_scene.h"
#include "game/session/fresh_run.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage.h"
#include "game/session/ui_hud.h"
#include "game/throwing/hit_outcome.h"
#include "game/throwing/hit_rules.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "platform/ads/ads.h"
#include "platform/ads/ads_factory.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"
#include "platform/ar/ar_tracker.h"
#include "platform/ar/ar_tracker_factory.h"
#include "platform/ar/ar_tracker_simulated.h"

namespace app {

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr long long kMaxFramesPerGame =
    60LL * 60 * 15;                      // a game that has not ended after 15 minutes is stuck
constexpr int kTargetMemoryFrames = 45;  // a prop aimed at is left to its ball this long
constexpr float kRatDragPixels = 260.0f;
constexpr int kRatDragSteps = 8;
// The end-of-game screen stays a little longer than the rate prompt's wait, so the prompt can come.
constexpr int kEndScreenFrames = 45;
constexpr long long kMaxPlacementFrames = 60LL * 60;  // the scan and the placement take seconds

// The buttons the bot answers, in order of precedence: the safety warning sits above everything,
// then the advert. A random tap may land on the pause button; the bot then returns to the game.
const char* const kAnsweredCaptions[] = {"Okay",       "Close",  "Got it!",
                                         "Next Stage", "Return", "Remind me later"};
constexpr int kAnsweredCaptionCount = static_cast<int>(std::size(kAnsweredCaptions));

// A button on screen with an answered caption, and that caption's place in the precedence.
struct Answerable {
  engine::Button* button;
  int rank;
};

// Counters that only grow while a game runs; their growth is what the bot reports.
struct Counters {
  int throws = game::ShootScriptMultiplayer::throwsMade;
  int hits = game::SmashesMade();
  int ratBonus = game::MainControllerMultiplayer::ratBonusesGranted;
  int goodCollected = game::SmashStage::goodPropsCollectedTotal;
};

template <class T>
bool Visible(const engine::Handle<T>& screen) {
  T* s = screen.get();
  return s && s->IsVisible() && s->gameObject().activeInHierarchy();
}

// Whether an object of that name is up. The dialog overlay and the house advert are each a root
// canvas of their own: the canvases are a handful where the objects are thousands, and the bot
// asks every frame.
bool CanvasUp(std::string_view name) {
  engine::UIModule* ui = engine::UIModule::Get();
  return ui ? ui->RootCanvasUp(name) : engine::Find(name) != nullptr;
}

// The screen the player sees on top, by the name the bot reports; "" while nothing is up.
std::string ScreenOnTop() {
  if (CanvasUp("NativeDialog")) return "SafetyWarning";
  if (CanvasUp("HouseAdvert")) return "Advert";
  game::UIManager* ui = game::UIManager::Instance;
  if (!ui) return "";
  if (game::UIPopup* popup = ui->PopupScreen.get(); popup && Visible(ui->PopupScreen)) {
    if (popup->StageSummaryTextPanel && popup->StageSummaryTextPanel->activeInHierarchy())
      return "StageSummary";
    const std::string title = popup->TitleLabel ? popup->TitleLabel->text : "";
    if (title == "Pause") return "Pause";
    if (title == "Rate us!") return "RatePrompt";
    if (title == "AR Tracking Lost") return "TrackingLost";
    if (title.size() > 6 && title.ends_with(" Stage")) return "Objective";
    return title;
  }
  if (Visible(ui->EndGameScreen)) return "EndGame";
  if (Visible(ui->MainMenuScreen)) return "MainMenu";
  if (Visible(ui->HUDScreen)) return "HUD";
  return "";
}

// The button a tap at its middle would press: hidden and covered buttons are out of reach.
bool Reachable(engine::Button& button) {
  if (!button.IsInteractable()) return false;
  engine::UIModule* ui = engine::UIModule::Get();
  const Vector2 point = engine::RectTransform::ScreenRectOf(button.gameObject()).center();
  return ui && engine::UIModule::SelectableFor(ui->Raycast(point)) == &button;
}

class Bot {
 public:
  Bot(uint64_t seed, bool randomTaps, int games)
      : rng_(seed ^ 0xb07b07b07ULL), randomTaps_(randomTaps), gamesWanted_(games) {}

  // The bot begins at the front door: it walks the placement first, then plays from the menu.
  void WalkPlacement(PlacementBot::Options options) { placement_.emplace(options); }

  // Called before every frame: looks at the game and queues the pointer input for that frame.
  void Act() {
    Track();
    if (placement_ && !placementDone_) {
      placement_->Act();
      placementDone_ = placement_->done();
      return;
    }
    if (dragStep_ >= 0) return ContinueDrag();
    if (idleFrames_ > 0) {
      --idleFrames_;
      return;
    }
    if (AnswerScreen()) return;
    auto* shooter = game::ShootScriptMultiplayer::Instance;
    if (!shooter || shooter->isPaused || screen_ != "HUD") return;
    if (randomTaps_)
      TapAtRandom();
    else
      Aim();
  }

  bool Done() const { return gamesFinished >= gamesWanted_ && screen_ == "MainMenu"; }
  // The placement steps passed, in order (none when the bot began at the main menu).
  std::vector<std::string> placements() const {
    return placement_ ? placement_->steps() : std::vector<std::string>{};
  }

  int gamesFinished = 0, score = 0, stagesCleared = 0, badCollected = 0;
  std::vector<std::string> screens;
  // Frames a dialog stays up before the bot answers it, so a watcher can read it (0: at once).
  int answerDelayFrames = 0;

 private:
  void Track() {
    const std::string now = ScreenOnTop();
    if (!now.empty() && now != screen_) {
      screen_ = now;
      framesOnScreen_ = 0;
      screens.push_back(now);
      engine::Log::Info("Autoplay: " + now + " at frame " +
                        std::to_string(engine::Engine::Current()->time().frameCount));
      if (now == "EndGame" && !endSeen_) {
        endSeen_ = true;
        ++gamesFinished;
        score += game::GameScore::Value();
      }
    } else {
      ++framesOnScreen_;
    }
    auto* session = game::SmashSessionController::Instance;
    if (!session) return;
    if (session->state() == game::SmashSessionState::Summary &&
        lastState_ != game::SmashSessionState::Summary)
      ++stagesCleared;
    lastState_ = session->state();
    badCollected += Grown(lastBad_, session->BadPropsCollected);
  }

  // The growth of a counter since the last look; a reset counts as a fresh start.
  static int Grown(int& last, int now) {
    int grown = now > last ? now - last : 0;
    last = now;
    return grown;
  }

  // The button the bot presses on the screen it sees, or null.
  engine::Button* Choice() {
    game::UIManager* ui = game::UIManager::Instance;
    if (screen_ == "MainMenu" && gamesStarted_ < gamesWanted_ && ui && ui->MainMenuScreen)
      if (engine::Button* play = ui->MainMenuScreen->FindButton(game::UIManager::kSingleplayerButton);
          play && Reachable(*play))
        return play;
    // The buttons from the engine's registry of selectables whose caption the bot answers, in the
    // order a search through every object finds them; each caption is read once a frame.
    std::vector<Answerable> answerable;
    for (engine::Selectable* s : engine::Engine::Current()->Registry<engine::Selectable>().members()) {
      auto* button = dynamic_cast<engine::Button*>(s);
      if (!button || button->IsBeingDestroyed()) continue;
      const engine::Text* text = button->caption();
      if (!text) continue;
      for (int rank = 0; rank < kAnsweredCaptionCount; ++rank)
        if (text->text == kAnsweredCaptions[rank]) answerable.push_back({button, rank});
    }
    std::sort(answerable.begin(), answerable.end(), [](const Answerable& a, const Answerable& b) {
      if (a.rank != b.rank) return a.rank < b.rank;
      return engine::ComesBeforeInObjectOrder(*a.button, *b.button);
    });
    for (const Answerable& a : answerable)
      if (Reachable(*a.button)) return a.button;
    if (screen_ == "EndGame" && framesOnScreen_ >= kEndScreenFrames && ui && ui->EndGameScreen)
      if (engine::Button* quit = ui->EndGameScreen->QuitToRoom.get(); quit && Reachable(*quit)) return quit;
    return nullptr;
  }

  bool AnswerScreen() {
    engine::Button* button = Choice();
    if (!button) {
      seenFrames_ = 0;
      return false;
    }
    if (answerDelayFrames > 0 && seenFrames_++ < answerDelayFrames) return true;
    seenFrames_ = 0;
    if (button->gameObject().name == game::UIManager::kSingleplayerButton) {
      ++gamesStarted_;
      endSeen_ = false;
    }
    input_.Tap(engine::RectTransform::ScreenRectOf(button->gameObject()).center());
    idleFrames_ = 4;
    return true;
  }

  void TapAtRandom() {
    if (!game::ShootScriptMultiplayer::CanShoot()) return;
    if (randomWait_ > 0) {
      --randomWait_;
      return;
    }
    const Vector2 screen = engine::Engine::Current()->screenSize();
    std::uniform_real_distribution<float> x(0, screen.x), y(0, screen.y);
    input_.Tap({x(rng_), y(rng_)});
    randomWait_ = std::uniform_int_distribution<int>(10, 40)(rng_);
    idleFrames_ = 3;
  }

  void Aim() {
    if (!game::ShootScriptMultiplayer::CanShoot()) return;
    auto* belt = game::ConveyorBeltManager::Instance;
    auto* session = game::SmashSessionController::Instance;
    engine::Camera* camera = engine::Camera::main();
    GameObject* riding = belt ? belt->PropsOnBelt.get() : nullptr;
    if (!riding || !session || !camera) return;
    const long long frame = engine::Engine::Current()->time().frameCount;
    const Vector3 along = belt->transform().forward();
    const std::string good = game::ToText(session->CurrentSmashStageType);

    GameObject* best = nullptr;
    Vector2 bestPoint;
    float bestRank = -1e9f;
    for (engine::Transform* child : riding->transform().children()) {
      GameObject& prop = child->gameObject();
      if (!prop.activeInHierarchy() || prop.tag == good) continue;
      if (auto it = aimedAt_.find(prop.handle().index1);
          it != aimedAt_.end() && frame - it->second < kTargetMemoryFrames)
        continue;
      const bool rat = prop.CompareTag("Rat");
      const bool scores = game::DecideHit(session->CurrentSmashStageType, prop.tag, prop.name).effect !=
                          game::SmashEffect::None;
      if (!rat && !scores && !prop.CompareTag("Fruits")) continue;
      Vector2 point;
      if (!OnScreen(*camera, prop, point)) continue;
      // The prop nearest the belt's end goes first; among those, ones that score before fruit.
      float rank = Vector3::Dot(prop.transform().position(), along) + (scores || rat ? 0.5f : 0.0f);
      if (rank > bestRank) {
        bestRank = rank;
        best = &prop;
        bestPoint = point;
      }
    }
    if (!best) return;
    aimedAt_[best->handle().index1] = frame;
    if (best->CompareTag("Rat")) return StartDrag(bestPoint);
    input_.Tap(bestPoint);
    idleFrames_ = 3;
  }

  // On screen, in front of the camera, and the first thing the pointer's ray meets there.
  static bool OnScreen(engine::Camera& camera, GameObject& prop, Vector2& point) {
    const Vector3 p = camera.WorldToScreenPoint(prop.transform().position());
    const Vector2 screen = engine::Engine::Current()->screenSize();
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera.ScreenPointToRay(p), 100.0f, hit, false) || !hit.transform)
      return false;
    if (hit.transform != &prop.transform() && !hit.transform->IsChildOf(prop.transform())) return false;
    point = {p.x, p.y};
    return true;
  }

  void StartDrag(Vector2 from) {
    dragFrom_ = from;
    const Vector2 screen = engine::Engine::Current()->screenSize();
    // Off the belt sideways, towards the roomier side of the screen.
    dragTo_ = from + Vector2{from.x < screen.x / 2 ? kRatDragPixels : -kRatDragPixels, 0};
    input_.Press(from);
    dragStep_ = 0;
  }

  void ContinueDrag() {
    ++dragStep_;
    if (dragStep_ <= kRatDragSteps) {
      input_.Move(dragFrom_ + (dragTo_ - dragFrom_) * (static_cast<float>(dragStep_) / kRatDragSteps));
      return;
    }
    input_.Release();
    dragStep_ = -1;
    idleFrames_ = 3;
  }

  engine::InputSimulator input_;
  std::optional<PlacementBot> placement_;
  bool placementDone_ = false;
  std::mt19937_64 rng_;
  bool randomTaps_;
  int gamesWanted_;
  int gamesStarted_ = 0;
  bool endSeen_ = false;
  std::string screen_;
  int framesOnScreen_ = 0;
  int seenFrames_ = 0;
  int idleFrames_ = 0;
  int randomWait_ = 0;
  int dragStep_ = -1;
  Vector2 dragFrom_, dragTo_;
  std::map<uint32_t, long long> aimedAt_;
  game::SmashSessionState lastState_ = game::SmashSessionState::Ready;
  int lastBad_ = 0;
};

std::string JsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    out += "\"";
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    out += "\"";
  }
  return out + "]";
}

// The bot's figures so far, on the running engine's clock, counted from `before`.
AutoplayResult ResultOf(const Bot& bot, const Counters& before, bool finished) {
  const Counters after;
  engine::Engine* engine = engine::Engine::Current();
  AutoplayResult result;
  result.games = bot.gamesFinished;
  result.score = bot.score;
  result.stages = bot.stagesCleared;
  result.goodCollected = after.goodCollected - before.goodCollected;
  result.badCollected = bot.badCollected;
  result.throws = after.throws - before.throws;
  result.hits = after.hits - before.hits;
  result.ratBonus = after.ratBonus - before.ratBonus;
  result.gameSeconds = engine ? engine->time().time : 0;
  result.frames = engine ? engine->time().frameCount : 0;
  result.placements = bot.placements();
  result.screens = bot.screens;
  result.finished = finished;
  return result;
}

}  // namespace

struct AutoplayBot::Impl {
  Impl(uint64_t seed, bool randomTaps, int games) : bot(seed, randomTaps, games) {}
  Bot bot;
  std::optional<Counters> before;  // taken once the process-wide values are reset
};

AutoplayBot::AutoplayBot(uint64_t seed, bool randomTaps, int answerDelayFrames, int games,
                         std::optional<bool> guidedPlacement)
    : impl_(std::make_unique<Impl>(seed, randomTaps, games)) {
  game::ResetForFreshRun();
  impl_->before.emplace();
  impl_->bot.answerDelayFrames = answerDelayFrames;
  if (guidedPlacement)
    impl_->bot.WalkPlacement({.guided = *guidedPlacement, .answerDelayFrames = answerDelayFrames});
}
AutoplayBot::~AutoplayBot() = default;
void AutoplayBot::Act() {
  impl_->bot.Act();
}
bool AutoplayBot::Done() const {
  return impl_->bot.Done();
}
const std::vector<std::string>& AutoplayBot::screens() const {
  return impl_->bot.screens;
}
std::vector<std::string> AutoplayBot::placements() const {
  return impl_->bot.placements();
}
AutoplayResult AutoplayBot::Result() const {
  return ResultOf(impl_->bot, *impl_->before, Done());
}

bool StartAtTheFrontDoor(engine::Engine& engine) {
  if (!platform::Advertising::Service())
    platform::Advertising::Install(platform::MakeConfiguredAdvertisingService());
  // The phone in the simulated room, looking at the table: the scan finds it on the virtual clock.
  if (!dynamic_cast<platform::SimulatedArTracker*>(&platform::DeviceArTracker()))
    platform::InstallArTracker(platform::MakeArTracker("simulated"));
  game::scenes::InstallGameScenes(engine);
  return engine.scenes().LoadSceneNow(game::scenes::kARSceneIndex) != nullptr;
}

bool StartAtMainMenu(engine::Engine& engine) {
  if (!platform::Advertising::Service())
    platform::Advertising::Install(platform::MakeConfiguredAdvertisingService());
  game::scenes::InstallGameScenes(engine);
  engine.scenes().LoadSceneNow(game::scenes::kARSceneIndex);
  engine.RunFrames(2);
  // The belt is placed at once in the middle of the table top (the origin) and the game's screens
  // come in, as after a finished placement.
  if (game::ARGamePlaneManager* placement = game::ARGamePlaneManager::Instance)
    placement->PlaceWithoutScanning({0, 0, 0});
  if (!game::UIManager::Instance)
    engine.scenes().LoadSceneNow(game::scenes::kUISceneName, engine::LoadSceneMode::Additive);
  engine.RunFrames(2);
  game::UIManager* ui = game::UIManager::Instance;
  return ui && ui->MainMenuScreen && ui->MainMenuScreen->IsVisible();
}

bool StartSingleplayerGame(engine::Engine& engine) {
  if (!StartAtMainMenu(engine)) return false;
  engine::Button* play =
      game::UIManager::Instance->MainMenuScreen->FindButton(game::UIManager::kSingleplayerButton);
  return play && play->Click();
}

std::string AutoplayResult::ToJson() const {
  char line[400];
  std::snprintf(
      line, sizeof line,
      "{\"games\":%d,\"score\":%d,\"stages\":%d,\"goodCollected\":%d,\"badCollected\":%d,\"throws\":%d,"
      "\"hits\":%d,\"ratBonus\":%d,\"gameSeconds\":%.2f,\"frames\":%lld,\"placements\":",
      games, score, stages, goodCollected, badCollected, throws, hits, ratBonus, gameSeconds, frames);
  return line + JsonList(placements) + ",\"screens\":" + JsonList(screens) + "}";
}

struct AutoplayRun::Impl {
  Impl() : engine(std::make_unique<engine::VirtualClock>(kFrameSeconds)) {}
  engine::Engine engine;
  std::optional<Counters> before;
  std::optional<Bot> bot;  // made once the front door is up
  uint64_t seed = 0;
  bool randomTaps = false;
  int games = 1;
  long long maxFrames = 0;
  bool started = false;
  bool ended = false;
  bool finished = false;
  AutoplayResult result;
};

AutoplayRun::AutoplayRun(uint64_t seed, bool randomTaps, int games, bool recordAnalytics)
    : impl_(std::make_unique<Impl>()) {
  engine::Random::InitState(seed);
  if (recordAnalytics) {
    platform::Analytics::Install(platform::MakeAnalyticsService());
    platform::Analytics::Initialize();
  }
  game::ResetForFreshRun();
  impl_->before.emplace();
  impl_->seed = seed;
  impl_->randomTaps = randomTaps;
  impl_->games = games;
  impl_->maxFrames = kMaxPlacementFrames + kMaxFramesPerGame * games;
}

AutoplayRun::~AutoplayRun() = default;

bool AutoplayRun::Advance(long long frames) {
  Impl& run = *impl_;
  if (run.ended) return true;
  if (!run.started) {
    run.started = true;
    if (!StartAtTheFrontDoor(run.engine)) {
      engine::Log::Error("Autoplay: the AR scene did not come up");
      run.ended = true;
      return true;
    }
    run.bot.emplace(run.seed, run.randomTaps, run.games);
    run.bot->WalkPlacement({.guided = game::scenes::PlacementMode() == game::scenes::kGuidedPlacement});
  }
  for (long long i = 0; i < frames; ++i) {
    if (run.engine.time().frameCount >= run.maxFrames || run.engine.quitRequested) {
      run.ended = true;
      break;
    }
    run.bot->Act();
    run.engine.Step();
    if (run.bot->Done()) {
      run.finished = true;
      run.ended = true;
      break;
    }
  }
  if (run.ended) Sum();
  return run.ended;
}

void AutoplayRun::Sum() {
  Impl& run = *impl_;
  if (run.bot) run.result = ResultOf(*run.bot, *run.before, run.finished);
}

const AutoplayResult& AutoplayRun::result() const {
  return impl_->result;
}

AutoplayResult AutoplayRun::ResultSoFar() const {
  const Impl& run = *impl_;
  if (run.ended || !run.bot) return run.result;
  return ResultOf(*run.bot, *run.before, false);
}

engine::Engine& AutoplayRun::engine() {
  return impl_->engine;
}

AutoplayResult PlayAutoplayGames(uint64_t seed, bool randomTaps, int games, bool recordAnalytics) {
  AutoplayRun run(seed, randomTaps, games, recordAnalytics);
  while (!run.Advance(1 << 20)) {
  }
  return run.result();
}

int RunAutoplay(const AppOptions& options) {
  AutoplayResult result = PlayAutoplayGames(options.seed, options.autoplayRandom, options.games, true);
  std::printf("%s\n", result.ToJson().c_str());
  if (!result.finished) {
    std::fprintf(stderr, "sortsmash: the autoplay games did not reach their end\n");
    return 1;
  }
  return 0;
}

}  // namespace app

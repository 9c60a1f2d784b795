#include "apps/sortsmash/autoplay_mode.h"

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/scenes/build_list.h"
#include "game/scenes/game_ui_scene.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage.h"
#include "game/throwing/hit_rules.h"
#include "game/throwing/homing_ball.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"

namespace app {

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr long long kMaxFrames = 60LL * 60 * 15;  // a game that has not ended after 15 minutes is stuck
constexpr int kTargetMemoryFrames = 45;           // a prop aimed at is left to its ball this long
constexpr float kRatDragPixels = 260.0f;
constexpr int kRatDragSteps = 8;

// The buttons the bot answers, in order of precedence: the safety warning sits above everything.
// A random tap may land on the pause button; the bot then returns to the game.
const char* const kAnsweredCaptions[] = {"Okay", "Got it!", "Next Stage", "Return"};

// Counters that only grow while a game runs; their growth is what the bot reports.
struct Counters {
  int throws = game::ShootScriptMultiplayer::throwsMade;
  int hits = game::HomingBall::smashesMade;
  int ratBonus = game::MainControllerMultiplayer::ratBonusesGranted;
};

// What a fresh start of the application holds in the game's process-wide values, so that every
// autoplay game in one process starts alike.
void ResetProcessState() {
  game::SmashStage::GoodPropsNeededToClearStage = 5;
  game::ShootScriptMultiplayer::CanShoot = true;
  game::ShootScriptMultiplayer::ShowCorrectCue = false;
  game::ShootScriptMultiplayer::Target = nullptr;
  game::MainControllerMultiplayer::DonotHitRat = false;
  game::CheckProp::myScore = 0;
  game::CheckProp::NewConveyerSpeed = 1.0f;
}

class Bot {
 public:
  Bot(uint64_t seed, bool randomTaps) : rng_(seed ^ 0xb07b07b07ULL), randomTaps_(randomTaps) {}

  // Called before every frame: looks at the game and queues the pointer input for that frame.
  void Act() {
    Track();
    if (dragStep_ >= 0) return ContinueDrag();
    if (idleFrames_ > 0) {
      --idleFrames_;
      return;
    }
    if (AnswerDialog()) return;
    auto* shooter = game::ShootScriptMultiplayer::Instance;
    if (!shooter || shooter->isPaused) return;
    if (randomTaps_)
      TapAtRandom();
    else
      Aim();
  }

  bool GameOver() const {
    auto* session = game::SmashSessionController::Instance;
    if (session) return session->state() == game::SmashSessionState::Over;
    return sawSession_;  // the game scene has gone
  }
  bool started() const { return sawSession_; }

  int stagesCleared = 0, goodCollected = 0, badCollected = 0;
  // Frames a dialog stays up before the bot answers it, so a watcher can read it (0: at once).
  int answerDelayFrames = 0;

 private:
  void Track() {
    auto* session = game::SmashSessionController::Instance;
    if (!session) return;
    sawSession_ = true;
    if (session->state() == game::SmashSessionState::Summary &&
        lastState_ != game::SmashSessionState::Summary)
      ++stagesCleared;
    lastState_ = session->state();
    badCollected += Grown(lastBad_, session->BadPropsCollected);
    for (const auto& stage : session->SmashStages)
      if (auto* s = stage.get()) goodCollected += Grown(lastGood_[s], s->GoodPropsCollected);
  }

  // The growth of a counter since the last look; a reset counts as a fresh start.
  static int Grown(int& last, int now) {
    int grown = now > last ? now - last : 0;
    last = now;
    return grown;
  }

  bool AnswerDialog() {
    // The enabled buttons, in the order a search through every object finds them; each is
    // looked at once a frame however many captions are asked for.
    std::vector<std::pair<engine::Button*, engine::Text*>> buttons;
    for (engine::Selectable* s : engine::Engine::Current()->Registry<engine::Selectable>().InObjectOrder())
      if (auto* button = dynamic_cast<engine::Button*>(s); button && button->IsInteractable())
        if (engine::Text* text = button->caption()) buttons.emplace_back(button, text);
    for (const char* caption : kAnsweredCaptions)
      for (auto [button, text] : buttons) {
        if (text->text != caption) continue;
        if (auto* popup = button->gameObject().GetComponentInParent<game::UIPopup>();
            popup && !popup->IsVisible())
          continue;
        if (answerDelayFrames > 0 && dialogSeenFrames_++ < answerDelayFrames) return true;
        dialogSeenFrames_ = 0;
        Tap(engine::RectTransform::ScreenRectOf(button->gameObject()).center());
        idleFrames_ = 4;
        return true;
      }
    dialogSeenFrames_ = 0;
    return false;
  }
  int dialogSeenFrames_ = 0;

  void TapAtRandom() {
    if (!game::ShootScriptMultiplayer::CanShoot) return;
    if (randomWait_ > 0) {
      --randomWait_;
      return;
    }
    const Vector2 screen = engine::Engine::Current()->screenSize();
    std::uniform_real_distribution<float> x(0, screen.x), y(0, screen.y);
    Tap({x(rng_), y(rng_)});
    randomWait_ = std::uniform_int_distribution<int>(10, 40)(rng_);
    idleFrames_ = 3;
  }

  void Aim() {
    if (!game::ShootScriptMultiplayer::CanShoot) return;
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
      if (!Visible(*camera, prop, point)) continue;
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
    Tap(bestPoint);
    idleFrames_ = 3;
  }

  // On screen, in front of the camera, and the first thing the pointer's ray meets there.
  static bool Visible(engine::Camera& camera, GameObject& prop, Vector2& point) {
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

  void Tap(Vector2 point) { input_.Tap(point); }

  engine::InputSimulator input_;
  std::mt19937_64 rng_;
  bool randomTaps_;
  int idleFrames_ = 0;
  int randomWait_ = 0;
  int dragStep_ = -1;
  Vector2 dragFrom_, dragTo_;
  std::map<uint32_t, long long> aimedAt_;
  bool sawSession_ = false;
  game::SmashSessionState lastState_ = game::SmashSessionState::Ready;
  int lastBad_ = 0;
  std::map<const game::SmashStage*, int> lastGood_;
};

}  // namespace

struct AutoplayBot::Impl {
  Impl(uint64_t seed, bool randomTaps) : bot(seed, randomTaps) {}
  Bot bot;
};

AutoplayBot::AutoplayBot(uint64_t seed, bool randomTaps, int answerDelayFrames)
    : impl_(std::make_unique<Impl>(seed, randomTaps)) {
  ResetProcessState();
  impl_->bot.answerDelayFrames = answerDelayFrames;
}
AutoplayBot::~AutoplayBot() = default;
void AutoplayBot::Act() {
  impl_->bot.Act();
}
bool AutoplayBot::GameOver() const {
  return impl_->bot.GameOver();
}

bool StartSingleplayerGame(engine::Engine& engine) {
  game::scenes::InstallGameScenes(engine);
  engine.scenes().LoadSceneNow(game::scenes::kARSceneIndex);
  // The belt is placed at once and the game's screens come in, as after a finished placement.
  engine.RunFrames(2);
  engine.scenes().LoadSceneNow(game::scenes::kUISceneName, engine::LoadSceneMode::Additive);
  engine.RunFrames(2);
  if (!game::UIManager::Instance) return false;
  game::UIManager::Instance->PlaySingleplayer();
  return true;
}

std::string AutoplayResult::ToJson() const {
  char line[320];
  std::snprintf(
      line, sizeof line,
      "{\"score\":%d,\"stages\":%d,\"goodCollected\":%d,\"badCollected\":%d,\"throws\":%d,\"hits\":%d,"
      "\"ratBonus\":%d,\"gameSeconds\":%.2f,\"frames\":%lld}",
      score, stages, goodCollected, badCollected, throws, hits, ratBonus, gameSeconds, frames);
  return line;
}

AutoplayResult PlayAutoplayGame(uint64_t seed, bool randomTaps, bool recordAnalytics) {
  engine::Engine engine(std::make_unique<engine::VirtualClock>(kFrameSeconds));
  engine::Random::InitState(seed);
  if (recordAnalytics) {
    platform::Analytics::Install(platform::MakeAnalyticsService());
    platform::Analytics::Initialize();
  }
  ResetProcessState();
  const Counters before;
  AutoplayResult result;
  if (!StartSingleplayerGame(engine)) {
    engine::Log::Error("Autoplay: the game's screens did not come up");
    return result;
  }
  Bot bot(seed, randomTaps);
  while (engine.time().frameCount < kMaxFrames) {
    bot.Act();
    engine.Step();
    if (bot.GameOver()) {
      result.finished = true;
      break;
    }
  }
  const Counters after;
  result.score = game::CheckProp::myScore;
  result.stages = bot.stagesCleared;
  result.goodCollected = bot.goodCollected;
  result.badCollected = bot.badCollected;
  result.throws = after.throws - before.throws;
  result.hits = after.hits - before.hits;
  result.ratBonus = after.ratBonus - before.ratBonus;
  result.gameSeconds = engine.time().time;
  result.frames = engine.time().frameCount;
  return result;
}

int RunAutoplay(const AppOptions& options) {
  AutoplayResult result = PlayAutoplayGame(options.seed, options.autoplayRandom, true);
  std::printf("%s\n", result.ToJson().c_str());
  if (!result.finished) {
    std::fprintf(stderr, "sortsmash: the autoplay game did not reach its end\n");
    return 1;
  }
  return 0;
}

}  // namespace app

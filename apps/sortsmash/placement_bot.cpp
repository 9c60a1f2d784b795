/*
 * Steers the game's opening screens with simulated input until the "UI" scene is loaded. Each call
 * of Act does one thing: it runs the next entry of a queue of one-frame input actions, or counts
 * down a wait, or, when neither is left, reads the live scene and queues an answer to what it
 * finds there. The list of recorded steps is also working state, since its last name tells whether
 * the current screen was already announced. RunPlacementBot alternates Act with the engine's step
 * inside a frame budget.
 */
#include "apps/sortsmash/placement_bot.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <set>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ar/ar_belt_controller.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/ar/progression_controller.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_tracker.h"
#include "platform/ar/ar_tracker_simulated.h"

namespace app {

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kRadToDeg = 57.2957795f;
constexpr float kLookedAtDegrees = 12.0f;  // the phone counts as looking at the table within this
constexpr float kTurnPixelsPerFrame = 20.0f;
constexpr int kSettleFrames = 3;    // after a tap, for the screen to answer
constexpr int kWarningFrames = 30;  // the safety warning is up by then

const char* StageName(game::PlacementStage stage) {
  switch (stage) {
    case game::PlacementStage::Place:
      return "Place";
    case game::PlacementStage::MoveSides:
      return "MoveSides";
    case game::PlacementStage::MoveUpDown:
      return "MoveUpDown";
    case game::PlacementStage::Scale:
      return "Scale";
    case game::PlacementStage::Rotate:
      return "Rotate";
    case game::PlacementStage::Final:
      return "Final";
    default:
      return "None";
  }
}

// A null button counts as not shown, so callers may pass a handle's pointer unchecked.
bool Shown(const engine::Button* button) {
  return button && button->gameObject().activeInHierarchy() && button->IsInteractable();
}

Vector2 CentreOf(const engine::Button& button) {
  return engine::RectTransform::ScreenRectOf(button.gameObject()).center();
}

// The button with this caption that a player can press now, from the engine's registry of
// selectables (in the order a search through every object finds them).
engine::Button* VisibleButton(const std::string& caption) {
  for (engine::Selectable* s : engine::Engine::Current()->Registry<engine::Selectable>().InObjectOrder()) {
    // Other kinds of selectable fail the cast and are passed over, as are buttons without a
    // caption.
    auto* button = dynamic_cast<engine::Button*>(s);
    engine::Text* text = button ? button->caption() : nullptr;
    if (text && text->text == caption && Shown(button)) return button;
  }
  return nullptr;
}

bool UISceneLoaded() {
  engine::Engine* e = engine::Engine::Current();
  return e && e->scenes().GetSceneByName("UI");
}

// Where the surface object takes the pointer's ray at this screen point.
bool HitsSurface(engine::Camera& camera, Vector2 point) {
  engine::RaycastHit hit;
  return engine::Physics::Raycast(camera.ScreenPointToRay({point.x, point.y, 0}), engine::Physics::kInfinity,
                                  hit) &&
         hit.gameObject && hit.gameObject->name == platform::ARSession::kSurfacePlaneName;
}

}  // namespace

// The queued lambdas capture this, so an Impl must stay at one address while the plan holds
// entries; the bot owns it through a pointer and cannot be copied.
struct PlacementBot::Impl {
  explicit Impl(Options o) : options(o) {}

  Options options;
  // Empty until the first Act creates it; the entries of the plan dereference it without a check.
  std::optional<engine::InputSimulator> input;
  std::vector<std::string> steps;
  std::deque<std::function<void()>> plan;  // one entry a frame
  // Counts down only while the plan is empty, so a wait set along with queued input starts after
  // the last entry has run.
  int waitFrames = 0;
  std::set<game::PlacementStage> exercised;

  // Records a step the first time it shows; a new screen is left up for the watcher's delay.
  bool Note(const std::string& step) {
    // Returns true only for a new step with a delay set; the caller then leaves and the screen is
    // read afresh after the wait. By then the name is still the last one recorded, so this returns
    // false and the caller acts. With a delay of 0 the answer is queued in the same call.
    if (!steps.empty() && steps.back() == step) return false;
    steps.push_back(step);
    waitFrames = options.answerDelayFrames;
    return waitFrames > 0;
  }

  // If one Act queues this, the next moves the pointer, the second taps, the third to fifth wait,
  // and the sixth reads the screen again.
  void Tap(Vector2 point) {
    plan.push_back([this, point] { input->Move(point); });
    plan.push_back([this, point] { input->Tap(point); });
    waitFrames = kSettleFrames;
  }

  void Act() {
    if (!input) input.emplace();
    // Comes before the queue, so that input planned for the placement screens is dropped and not
    // played onto the new ones.
    if (UISceneLoaded()) {
      plan.clear();
      Note("UI");
      return;
    }
    if (!plan.empty()) {
      auto step = std::move(plan.front());
      plan.pop_front();
      step();
      return;
    }
    if (waitFrames > 0) {
      --waitFrames;
      return;
    }
    // The warning comes up in the first frames; nothing is scanned before it is answered.
    const bool warned = std::find(steps.begin(), steps.end(), "Safety warning") != steps.end();
    // This holds the bot back only until frame 30; without a warning by then it goes on to
    // scanning.
    if (!warned && engine::Engine::Current()->time().frameCount < kWarningFrames) return;
    if (engine::Button* okay = VisibleButton("Okay")) {
      if (Note("Safety warning")) return;
      Tap(CentreOf(*okay));
      return;
    }
    auto* session = engine::FindObjectOfType<platform::ARSession>();
    engine::Camera* camera = engine::Camera::main();
    if (!session || !camera) return;
    if (session->surfaces().empty()) {
      if (Note("Scanning")) return;
      LookTowardsTheTable(*camera);
      return;
    }
    if (options.guided)
      Guide(*camera);
    else
      TouchAndPlay(*camera, *session);
  }

  // Turns the phone with the right mouse button until it looks at the table, as a player would.
  void LookTowardsTheTable(engine::Camera& camera) {
    // With any tracker but the simulated one the target stays at the world origin.
    Vector3 target{0, 0, 0};
    if (auto* simulated = dynamic_cast<platform::SimulatedArTracker*>(&platform::DeviceArTracker()))
      target = simulated->room().tableTop;
    const Vector3 eye = camera.transform().position();
    const Vector3 want = (target - eye).Normalized();
    const Vector3 have = camera.transform().forward();
    // Rounding can push the dot product just past 1, where acos would return NaN, hence the clamp.
    const float off = std::acos(engine::Clamp(Vector3::Dot(want, have), -1.0f, 1.0f)) * kRadToDeg;
    if (off < kLookedAtDegrees) return;  // looking: the tracker needs only time
    auto yawOf = [](Vector3 v) { return std::atan2(v.x, v.z) * kRadToDeg; };
    auto pitchOf = [](Vector3 v) { return std::asin(engine::Clamp(v.y, -1.0f, 1.0f)) * kRadToDeg; };
    float yaw = yawOf(want) - yawOf(have);
    // Takes the short way round: a difference of 350 degrees becomes 350 - 360 = -10.
    yaw -= 360.0f * std::round(yaw / 360.0f);
    const float pitch = pitchOf(want) - pitchOf(have);
    const Vector2 pixels{yaw / platform::SimulatedArTracker::kDegreesPerPixel,
                         pitch / platform::SimulatedArTracker::kDegreesPerPixel};
    // A turn of 50 pixels takes 3 frames at 20 pixels each, and even the smallest takes one.
    const int frames = std::max(1, static_cast<int>(std::ceil(pixels.Magnitude() / kTurnPixelsPerFrame)));
    const Vector2 start = engine::Engine::Current()->screenSize() * 0.5f;
    plan.push_back([this, start] { input->Move(start); });
    plan.push_back([this, start] { input->Press(start, 1); });
    for (int i = 1; i <= frames; ++i)
      plan.push_back([this, start, pixels, i, frames] {
        input->Move(start + pixels * (static_cast<float>(i) / frames));
      });
    // No settle wait follows, so the next call measures the angle again and turns further if it is
    // still 12 degrees or more off.
    plan.push_back([this] { input->Release(1); });
  }

  // Looks for the latest state first: belt placed, then Play showing, then a surface to tap. Each
  // call thus answers the screen that is there now.
  void TouchAndPlay(engine::Camera& camera, const platform::ARSession& session) {
    game::ARGamePlaneManager* manager = game::ARGamePlaneManager::Instance;
    if (!manager) return;
    if (!manager->gameObject().activeSelf()) return;  // placed: the screens are on their way
    engine::Button* play = manager->PlayButton.get();
    if (Shown(play)) {
      if (Note("Choosing")) return;
      Tap(CentreOf(*play));
      // Recorded when the tap on Play is queued, before it has been carried out.
      steps.push_back("Placed");
      return;
    }
    if (Note("Surface found")) return;
    // The middle of the picture if the surface is there, else the middle of a surface found.
    const Vector2 screen = engine::Engine::Current()->screenSize();
    std::vector<Vector2> candidates{screen * 0.5f};
    for (const platform::ArSurface& surface : session.surfaces()) {
      const Vector3 p = camera.WorldToScreenPoint(surface.center);
      // A centre behind the camera has no usable screen position, so it is left out.
      if (p.z > 0) candidates.push_back({p.x, p.y});
    }
    for (Vector2 point : candidates)
      if (point.x >= 0 && point.y >= 0 && point.x < screen.x && point.y < screen.y &&
          HitsSurface(camera, point)) {
        Tap(point);
        return;
      }
    // No candidate can be tapped. If the phone already looks at the table this queues nothing, and
    // the next call tries again.
    LookTowardsTheTable(camera);
  }

  // A stage is worked through over several calls: its name is noted, its gesture is tried once,
  // and then the tutorial's button is pressed to move on.
  void Guide(engine::Camera& camera) {
    game::ProgressionController* tutorial = game::ProgressionController::Instance;
    if (!tutorial) return;
    const game::PlacementStage stage = tutorial->stage();
    if (stage == game::PlacementStage::Place || stage == game::PlacementStage::None) return;
    if (stage == game::PlacementStage::Final) return;
    if (Note(StageName(stage))) return;
    // insert reports true only the first time a stage is seen, so later calls go on to the button.
    if (exercised.insert(stage).second) return Exercise(camera, stage);
    if (engine::Button* next = tutorial->Play.get(); Shown(next)) {
      Tap(CentreOf(*next));
      // The early return above keeps the Final stage from being noted, so its name is added here.
      if (stage == game::PlacementStage::Rotate) steps.push_back("Final");
    }
  }

  // Tries the step's gesture on the belt, and undoes it, so that the belt ends where it began.
  void Exercise(engine::Camera& camera, game::PlacementStage stage) {
    game::ARBeltController* belts = game::ARBeltController::Instance;
    engine::GameObject* belt = belts ? belts->Belt.get() : nullptr;
    // Without a belt no gesture is queued, yet the stage already counts as exercised and the next
    // call goes to the button.
    if (!belt) return;
    const Vector3 top = belt->transform().TransformPoint({0, 0.07f, 0});
    const Vector3 s = camera.WorldToScreenPoint(top);
    const Vector2 at{s.x, s.y};
    plan.push_back([this, at] { input->Move(at); });
    // The pointer goes out in six moves and back in six: for 90 pixels it stands at 15, 30 and so
    // on to 90, then 75 down to 0. The release therefore happens where the press did.
    auto drag = [this, at](Vector2 by) {
      plan.push_back([this, at] { input->Press(at); });
      for (int i = 1; i <= 6; ++i) plan.push_back([this, at, by, i] { input->Move(at + by * (i / 6.0f)); });
      for (int i = 5; i >= 0; --i) plan.push_back([this, at, by, i] { input->Move(at + by * (i / 6.0f)); });
      plan.push_back([this] { input->Release(); });
    };
    switch (stage) {
      case game::PlacementStage::MoveSides:
        drag({90, 0});
        break;
      case game::PlacementStage::MoveUpDown:
        drag({0, 40});
        break;
      case game::PlacementStage::Scale:
        plan.push_back([this] { input->Scroll({0, 1}); });
        plan.push_back([this] { input->Scroll({0, -1}); });
        break;
      case game::PlacementStage::Rotate:
        // Shift is held around both scrolls, which is all that separates this gesture from the one
        // for Scale.
        plan.push_back([this] { input->PressKey(engine::KeyCode::LeftShift); });
        plan.push_back([this] { input->Scroll({0, 1}); });
        plan.push_back([this] { input->Scroll({0, -1}); });
        plan.push_back([this] { input->ReleaseKey(engine::KeyCode::LeftShift); });
        break;
      default:
        break;
    }
    waitFrames = kSettleFrames;
  }
};

PlacementBot::PlacementBot(Options options) : impl_(std::make_unique<Impl>(options)) {}
// Defined here because the unique_ptr can only delete Impl where the type is complete.
PlacementBot::~PlacementBot() = default;

void PlacementBot::Act() {
  impl_->Act();
}

bool PlacementBot::done() const {
  // Asks the engine and not the recorded steps, so it can turn true before "UI" has been noted.
  return UISceneLoaded();
}

const std::vector<std::string>& PlacementBot::steps() const {
  return impl_->steps;
}

std::string PlacementBot::StepsJson() const {
  std::string json = "[";
  // The names go in unescaped, which works because they all come from literals in this code
  // without quotes or backslashes; a new name must keep to that.
  for (size_t i = 0; i < impl_->steps.size(); ++i) json += (i ? ",\"" : "\"") + impl_->steps[i] + "\"";
  return json + "]";
}

bool RunPlacementBot(engine::Engine& engine, PlacementBot& bot, int maxFrames) {
  for (int frame = 0; frame < maxFrames && !bot.done(); ++frame) {
    // Act goes first so that its input is in place for the frame that Step then runs.
    bot.Act();
    engine.Step();
  }
  // Asked again because the last frame of the budget may have brought the scene in. The loop ends
  // before Act can see that scene, so one more call is needed to note it.
  if (!bot.done()) return false;
  bot.Act();  // records the screens coming in
  return true;
}

}  // namespace app

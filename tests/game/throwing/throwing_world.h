// A small game world for throwing tests: a camera, the HUD and popup under a UI manager, the
// sound manager, the session controller, spawner, shooter and game controller, and props built
// with the child layout the smash effects expect. Taps go through the real input path.
#pragma once

#include "player_data_sandbox.h"

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "game/session/variable_assets.h"
#include "platform/analytics/analytics_fake.h"

namespace engine {
class Canvas;
}

namespace game {

class MainControllerMultiplayer;
class PlaceTrashOnBelt;
class ShootScriptMultiplayer;
class HitCues;
class SmashSessionController;
class UIHUD;
class UIManager;
class UIPopup;

enum class PropShape { Capsule, Box, Sphere };

struct PropRecipe {
  std::string tag;
  std::string name;
  PropShape shape = PropShape::Capsule;
  bool renderer = true;  // its own mesh renderer (cans)
  bool shards = false;   // glass: shard children with kinematic bodies and disabled mesh colliders
};

class ThrowingWorld {
 public:
  ThrowingWorld();
  ~ThrowingWorld();

  // A riding prop at `position`, under the belt's container, unfrozen, with no gravity so that it
  // stays where the test put it.
  engine::GameObject& AddProp(const PropRecipe& recipe, engine::Vector3 position = {0, 0, 0});
  engine::Vector2 ScreenPointOf(const engine::GameObject& object) const;
  // Taps the object on screen and runs a few frames, so the shooter has seen the press.
  void TapOn(const engine::GameObject& object);
  void TapAt(engine::Vector2 point);
  int BallsInFlight() const;

  testing_support::PlayerDataSandbox playerData;
  engine::Engine e;
  std::shared_ptr<platform::RecordingAnalytics> analytics = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<BoolSO> singlePlayer = std::make_shared<BoolSO>();
  engine::Camera* camera = nullptr;
  engine::GameObject* propsOnBelt = nullptr;
  engine::GameObject* stageObject = nullptr;
  engine::GameObject* soundsObject = nullptr;
  engine::GameObject* inputImage = nullptr;
  UIManager* ui = nullptr;
  UIHUD* hud = nullptr;
  UIPopup* popup = nullptr;
  SmashSessionController* session = nullptr;
  PlaceTrashOnBelt* spawner = nullptr;
  ShootScriptMultiplayer* shooter = nullptr;
  HitCues* hitCues = nullptr;  // on the shooter's object, as in the game
  MainControllerMultiplayer* controller = nullptr;
  std::unique_ptr<engine::InputSimulator> input;
};

}  // namespace game

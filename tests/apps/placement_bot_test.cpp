// The placement bot walks the front door of the real scenes through the pointer, headless.
#include "apps/sortsmash/placement_bot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/build_list.h"
#include "game/ui/ui_manager.h"
#include "platform/ar/ar_tracker_simulated.h"

namespace app {
namespace {

using Steps = std::vector<std::string>;

class PlacementBotTest : public ::testing::Test {
 protected:
  // Each test calls this itself, because the placement mode differs between them. The setting and
  // the simulated tracker are in place before the scene loads, so its start-up code already finds
  // them.
  void Load(bool guided) {
    engine::Settings::Instance().Set("placement", guided ? "guided" : "touch");
    platform::InstallArTracker(std::make_unique<platform::SimulatedArTracker>());
    game::scenes::InstallGameScenes(e);
    e.scenes().LoadSceneNow(game::scenes::kARSceneIndex);
  }
  // The settings outlive the fixture, so a guided test would otherwise change the mode for the
  // tests after it.
  void TearDown() override { engine::Settings::Instance().Set("placement", "touch"); }

  // Declared before the engine, so it is built first and destroyed last and is still there while
  // the engine shuts down.
  engine::LogCapture quiet;
  engine::Engine e;
};

TEST_F(PlacementBotTest, TouchesTheSurfaceAndPressesPlay) {
  Load(false);
  PlacementBot bot({});
  ASSERT_TRUE(RunPlacementBot(e, bot));
  // The whole list is compared, so a skipped, repeated or reordered step fails the test.
  EXPECT_EQ(bot.steps(), (Steps{"Safety warning", "Scanning", "Surface found", "Choosing", "Placed", "UI"}));
  EXPECT_NE(game::UIManager::Instance, nullptr);
  EXPECT_NEAR(game::ConveyorBeltManager::Instance->transform().position().y, game::scenes::kBeltRestHeight,
              1e-3f)
      << "on the table top";
  EXPECT_EQ(bot.StepsJson(), R"(["Safety warning","Scanning","Surface found","Choosing","Placed","UI"])");
}

TEST_F(PlacementBotTest, WalksTheGuidedPlacementStepByStep) {
  Load(true);
  // Guided mode is set twice: Load sets it for the game and this flag for the bot. The steps from
  // MoveSides to Final then take the place of the touch route's "Surface found", "Choosing" and
  // "Placed".
  PlacementBot bot({.guided = true});
  ASSERT_TRUE(RunPlacementBot(e, bot));
  EXPECT_EQ(bot.steps(), (Steps{"Safety warning", "Scanning", "MoveSides", "MoveUpDown", "Scale", "Rotate",
                                "Final", "UI"}));
  EXPECT_TRUE(game::ConveyorBeltManager::Instance->gameObject().activeInHierarchy());
}

TEST_F(PlacementBotTest, TurnsThePhoneTowardsTheTableWhenItLooksAway) {
  Load(false);
  // Works only after Load, since the camera is reached through the manager's Instance.
  engine::GameObject* camera = engine::ResolveObject(game::ARGamePlaneManager::Instance->MainCamera);
  camera->transform().LookAt({-4, 2.5f, -4});  // up at a far corner
  PlacementBot bot({});
  ASSERT_TRUE(RunPlacementBot(e, bot));
  EXPECT_EQ(bot.steps().back(), "UI");
  // The forward vector has length 1, so a z above 0.5 means the camera ends less than 60 degrees
  // from the +z direction.
  EXPECT_GT(camera->transform().forward().z, 0.5f) << "it turned round";
}

}  // namespace
}  // namespace app

// The device pieces in the game's build list: the rig as a scene of its own after the game's,
// and the frame-rate cap in the AR scene from its first frame.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/graphics/camera.h"
#include "game/device/float_cubes.h"
#include "game/device/fps_capping.h"
#include "game/device/gyro_control.h"
#include "game/scenes/build_list.h"
#include "game/scenes/game_ui_scene.h"

namespace game {
namespace {

// Checks the device parts of the real build list, first as plain entries and then as loaded
// scenes. The rig is loaded by name and the AR scene by index, so both ways into the list are
// used. The loading tests start an engine, install the game's scenes, load one and run a frame or
// two before looking at what the components did.
TEST(BuildListDevice, TheRigComesAfterTheGameScenesWhichKeepTheirNumbers) {
  std::vector<engine::SceneEntry> list = scenes::BuildList();
  // Asserted and not just expected, so that a shorter list ends the test before list[3] is read
  // out of range.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[scenes::kARSceneIndex].name, scenes::kARSceneName);
  EXPECT_EQ(list[scenes::kPersistentSceneIndex].name, scenes::kPersistentSceneName);
  EXPECT_EQ(list[scenes::kLevelSceneIndex].name, scenes::kLevelSceneName);
  EXPECT_EQ(list[3].name, scenes::kUISceneName);
  EXPECT_EQ(list[scenes::kGyroRigSceneIndex].name, "Gyro Rig");
}

TEST(BuildListDevice, TheRigSceneLoadsByNameWithItsCameraAndDecor) {
  // Set up ahead of the engine, so that errors logged while it starts and installs its scenes also
  // reach the loop at the end.
  engine::LogCapture log;
  engine::Engine e;
  scenes::InstallGameScenes(e);
  engine::Scene* rig = e.scenes().LoadSceneNow(scenes::kGyroRigSceneName);
  ASSERT_NE(rig, nullptr);
  e.RunFrames(2);
  std::vector<GyroControl*> rigs = engine::FindObjectsOfType<GyroControl>();
  ASSERT_EQ(rigs.size(), 1u);
  EXPECT_TRUE(rigs[0]->showDebugDetailes) << "the scene is there to try the rig: its readout shows";
  EXPECT_EQ(engine::FindObjectsOfType<FloatCubes>().size(), 3u);
  engine::Camera* shown = engine::Camera::main();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->gameObject().name, "Camera");
  for (const engine::LogLine& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST(BuildListDevice, TheARSceneCapsTheFrameRateFromItsFirstFrame) {
  engine::LogCapture log;
  engine::Engine e;
  // The target rate is static and may still carry a cap from an earlier test; -1 makes sure that
  // the value seen at the end was set by this scene.
  engine::Application::SetTargetFrameRate(-1);
  scenes::InstallGameScenes(e);
  engine::Scene* ar = e.scenes().LoadSceneNow(scenes::kARSceneIndex);
  ASSERT_NE(ar, nullptr);
  bool atRoot = false;
  // Only the scene's root objects are asked, so a capping component on a child would not count.
  for (engine::GameObject* root : ar->GetRootGameObjects())
    if (root->GetComponent<FPSCapping>()) atRoot = true;
  EXPECT_TRUE(atRoot);
  e.Step();
  EXPECT_EQ(engine::Application::targetFrameRate(), FPSCapping::kTargetFrameRate);
}

}  // namespace
}  // namespace game

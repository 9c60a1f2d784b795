/*
 * Loads the gyro rig and the ambient decor, each as the single entry of a build list, and drives
 * them frame by frame. The fixture installs a fake gyroscope before a scene is loaded; a test then
 * sets its attitude and steps the engine to make the rig react. The attitude shows in the
 * direction of the camera under "Cam target" and in whether the calibration popup is open. The
 * decor needs no sensor and is tested without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/device/float_cubes.h"
#include "game/device/gyro_calibration_ui.h"
#include "game/device/gyro_control.h"
#include "game/scenes/device_scenes.h"
#include "platform/gyroscope/gyroscope_fake.h"

using namespace engine;

namespace {

struct GyroRigSceneTest : ::testing::Test {
  LogCapture log;
  Engine engine;
  platform::FakeGyroscope* gyro = nullptr;

  void SetUp() override {
    auto fake = std::make_unique<platform::FakeGyroscope>();
    // The raw pointer is taken before the move, which leaves fake empty. The installed gyroscope
    // belongs to the platform layer, and tests use this pointer only to steer it.
    gyro = fake.get();
    platform::InstallGyroscope(std::move(fake));
    engine.scenes().SetBuildList({{"Gyro Rig", [](Scene& s) { game::BuildGyroRig(s); }}});
  }
};

TEST_F(GyroRigSceneTest, BuildsTheThreeLevelRigAndItsPopup) {
  ASSERT_NE(engine.scenes().LoadSceneNow("Gyro Rig"), nullptr);
  GameObject* camGyro = Find("Cam Gyro");
  ASSERT_NE(camGyro, nullptr);
  Transform* camTarget = camGyro->transform().Find("Cam target");
  ASSERT_NE(camTarget, nullptr);
  auto* control = camTarget->gameObject().GetComponent<game::GyroControl>();
  ASSERT_NE(control, nullptr);
  ASSERT_NE(camTarget->Find("Camera"), nullptr);
  auto* ui = FindObjectOfType<game::GyroCalibrationUI>();
  ASSERT_NE(ui, nullptr);
  // The popup's script must point at the very GyroControl on "Cam target", or its button would
  // recalibrate something else.
  EXPECT_EQ(ui->gyroControl.get(), control);
  ASSERT_TRUE(ui->popup);
  EXPECT_FALSE(ui->popup->activeSelf());
  // Light text on a dark card that hides what is behind it, as the game's other dialogs.
  auto luminance = [](Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  // The luminance weights follow how bright a colour looks: pure green comes to 0.7152 and would
  // fail the dark limit of 0.25 below, while pure blue at 0.0722 would pass.
  const Color card = ui->popup->GetComponent<Image>()->color;
  Transform* message = ui->popup->transform().Find("Message");
  ASSERT_NE(message, nullptr);
  const Color text = message->gameObject().GetComponent<Text>()->color;
  EXPECT_GE(card.a, 0.85f);
  EXPECT_LT(luminance(card), 0.25f);
  EXPECT_GT(luminance(text), 0.8f);
}

TEST_F(GyroRigSceneTest, UprightPhoneGivesALevelViewAndTooFarShowsThePopup) {
  // A phone held upright, screen to the player: a quarter turn about its x axis from lying flat.
  gyro->deviceAttitude = Quaternion::AngleAxis(90, Vector3::Right());
  // The attitude is set before the load, so the rig wakes with the phone already upright.
  engine.scenes().LoadSceneNow("Gyro Rig");
  engine.Step();
  Transform* camera = Find("Cam Gyro")->transform().Find("Cam target/Camera");
  ASSERT_NE(camera, nullptr);
  // A forward vector without a y part looks neither up nor down.
  EXPECT_NEAR(camera->forward().y, 0, 1e-3f);
  auto* ui = FindObjectOfType<game::GyroCalibrationUI>();
  // Tipped forward until it lies flat face down: far beyond the calibration.
  gyro->deviceAttitude = Quaternion::AngleAxis(170, Vector3::Right());
  // The attitude has gone from 90 to 170 degrees about x, a turn of 80 degrees from the pose the
  // rig started in.
  engine.Step();
  EXPECT_TRUE(ui->popup->activeSelf());
  Transform* button = ui->popup->transform().Find("Recalibrate");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->gameObject().GetComponent<Button>()->Click());
  EXPECT_FALSE(ui->popup->activeSelf());
  // The button was clicked only once, so the count also takes in a calibration made without it.
  EXPECT_EQ(log.Count("Rotation Recalibrated"), 2);
  // The phone is still at 170 degrees. The popup stays shut for another frame only if the click
  // made that pose the new reference.
  engine.Step();
  EXPECT_FALSE(ui->popup->activeSelf());
}

TEST(AmbientDecorScene, CapsTheFrameRateFloatsTheCubesAndShufflesTheProps) {
  Engine engine;
  engine.scenes().SetBuildList({{"Decor", [](Scene& s) { game::BuildAmbientDecor(s); }}});
  engine.scenes().LoadSceneNow("Decor");
  // Checked before a frame has run, so the cap has to be set while the scene loads.
  EXPECT_EQ(Application::targetFrameRate(), 30);
  engine.RunFrames(30);
  EXPECT_EQ(FindObjectsOfType<game::FloatCubes>().size(), 3u);
  std::vector<float> xs;
  for (Transform* p : Find("Shuffled Props")->transform().children()) xs.push_back(p->localPosition().x);
  // The shuffle may hand out the four places in any order. Sorting removes the order, so the
  // comparison fails only if a place is lost, doubled or moved.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{-1.5f, -0.5f, 0.5f, 1.5f}));
  game::FloatCubes* cube = FindObjectsOfType<game::FloatCubes>()[0];
  cube->CubeHide();
  engine.RunFrames(200);
  EXPECT_EQ(cube->transform().localScale(), Vector3::Zero());
}

}  // namespace

/*
 * Checks the popup that asks for a new calibration when the device turns too far. The rig reports
 * each frame whether it is within limits; an out-of-limits report shows the popup and attaches a
 * handler for the way back, and that handler hides the popup and removes itself. Listener counts
 * are checked along with visibility, since a handler attached per report would pile up.
 */
#include <gtest/gtest.h>

#include "game/device/gyro_calibration_ui.h"
#include "gyro_rig_fixture.h"

using namespace engine;

namespace {

struct GyroCalibrationUITest : devicetest::GyroRigTest {
  GameObject* popup = nullptr;
  game::GyroCalibrationUI* ui = nullptr;

  void SetUp() override {
    GyroRigTest::SetUp();
    GameObject& holder = scene.CreateGameObject("Gyro Calibration");
    popup = &scene.CreateGameObject("Popup", &holder.transform());
    popup->SetActive(false);
    ui = &holder.AddComponent<game::GyroCalibrationUI>();
    ui->popup = popup;
    // Done last, so that the popup is already assigned when the rig begins to report.
    CalibrateAt({0, 0, 0});
  }
};

TEST_F(GyroCalibrationUITest, FindsTheRigAndKeepsItsDefaultReports) {
  EXPECT_EQ(ui->gyroControl.get(), control);
  // One degree past the limit of 60 on x.
  Turn({61, 0, 0});
  engine.Step();
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(log.Count("Roation Out of limits, need caliberation"), 1);
}

TEST_F(GyroCalibrationUITest, PopupFollowsTheLimitStateAndAttachesItsHandlerOnce) {
  EXPECT_FALSE(popup->activeSelf());
  Turn({75, 0, 0});
  engine.RunFrames(20);
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(control->OnWithinRotLimit.listenerCount(), 1);  // attached once however many reports came
  Turn({10, 0, 0});
  engine.Step();
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_EQ(control->OnWithinRotLimit.listenerCount(), 0);
  Turn({-75, 0, 0});
  engine.Step();
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(control->OnWithinRotLimit.listenerCount(), 1);
}

TEST_F(GyroCalibrationUITest, RecalibratingFromThePopupHidesItAndEndsTheReports) {
  Turn({80, 0, 0});
  engine.RunFrames(3);
  ASSERT_TRUE(popup->activeSelf());
  ui->ApplyCalibration();
  // The button hides the popup itself; no frame has run yet.
  EXPECT_FALSE(popup->activeSelf());
  // One line from the calibration in SetUp and one from the button.
  EXPECT_EQ(log.Count("Rotation Recalibrated"), 2);
  int out = 0;
  control->OnOutOfRotLimit.AddListener([&] { ++out; });
  engine.RunFrames(3);
  EXPECT_EQ(out, 0);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_EQ(control->OnWithinRotLimit.listenerCount(), 0);  // the first within-limits frame let go of it
}

TEST_F(GyroCalibrationUITest, DestroyedPopupControllerLeavesNoHandlerBehind) {
  Turn({80, 0, 0});
  engine.Step();
  Destroy(&ui->gameObject());
  engine.Step();
  // The rig outlives the popup's controller, so a handler left on its events would call into a
  // destroyed object.
  EXPECT_EQ(control->OnOutOfRotLimit.listenerCount(), 1);  // the default log line only
  EXPECT_EQ(control->OnWithinRotLimit.listenerCount(), 0);
  EXPECT_EQ(control->OnCalibration.listenerCount(), 1);
  Turn({0, 0, 0});
  // Runs the within-limits report and then the calibration event, to show that both still work
  // with the controller gone.
  engine.RunFrames(2);
  control->CaliberateYRot();
}

TEST(GyroCalibrationUIAlone, WithoutARigItWarnsAndIgnoresTheButton) {
  LogCapture log;
  Engine engine;
  auto& ui = engine.scenes().DefaultScene().CreateGameObject("ui").AddComponent<game::GyroCalibrationUI>();
  // The search for a rig happens while the component is being added, before any frame.
  EXPECT_TRUE(log.Contains("GyroCalibrationUI found no GyroControl in the scene", LogLevel::Warning));
  ui.ApplyCalibration();
  engine.RunFrames(2);
}

}  // namespace

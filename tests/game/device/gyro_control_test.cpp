/*
 * Drives a camera rig from a simulated gyroscope and checks the pose, the reports and the debug
 * text. Calibration stores the current attitude as the reference; each later frame sets the
 * target's local rotation from the attitude, clamps it per axis and reports whether x is within 60
 * degrees of the reference. That report is separate from the clamp limits. Most tests therefore
 * calibrate first, then turn the device, then step the engine before reading results.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/gui/gui.h"
#include "game/device/gyro_control.h"
#include "gyro_rig_fixture.h"

using namespace engine;
using devicetest::AngleNear;
using game::GyroControl;

namespace {

struct RotationCase {
  const char* name;
  Vector3 calibration;  // engine-frame Euler angles of the attitude at start
  Vector3 attitude;     // and after the turn
  Vector3 minLimits, maxLimits;
  Vector3 expected;  // local Euler angles of "Cam target"
};

// The test library finds this function by the argument's type and prints the case's name instead
// of its raw bytes.
void PrintTo(const RotationCase& c, std::ostream* os) {
  *os << c.name;
}

// The range runs from 270.5 up through 0 to 89.5, which is 89.5 degrees to either side of zero.
const Vector3 kOpenMin{270.5f, 270.5f, 270.5f};
const Vector3 kOpenMax{89.5f, 89.5f, 89.5f};

using GyroRig = devicetest::GyroRigTest;

class RigRotation : public devicetest::GyroRigTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(RigRotation, FollowsTheAttitudeRelativeToTheCalibrationWithinLimits) {
  const RotationCase& c = GetParam();
  control->rotLimitMin = c.minLimits;
  control->rotLimitMax = c.maxLimits;
  CalibrateAt(c.calibration);
  Turn(c.attitude);
  engine.Step();
  Vector3 e = camTarget->transform().localEulerAngles();
  EXPECT_TRUE(AngleNear(e.x, c.expected.x)) << c.name;
  EXPECT_TRUE(AngleNear(e.y, c.expected.y)) << c.name;
  EXPECT_TRUE(AngleNear(e.z, c.expected.z)) << c.name;
  // Results are also held to [0, 360), so a turn of -15 must read back as 345.
  for (float v : {e.x, e.y, e.z}) {
    EXPECT_GE(v, 0.0f) << c.name;
    EXPECT_LT(v, 360.0f) << c.name;
  }
}

// Expected x is the attitude less the calibration, such as 30 - 10 = 20, and is clamped after
// that. The clamped cases narrow one limit and leave the others open, so a wrong axis would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, RigRotation,
    ::testing::Values(
        RotationCase{"still at the calibration", {10, 20, 5}, {10, 20, 5}, kOpenMin, kOpenMax, {0, 20, 5}},
        // Only x is taken relative to the calibration; y and z follow the device as they are.
        RotationCase{"within limits", {10, 0, 0}, {30, 20, 10}, kOpenMin, kOpenMax, {20, 20, 10}},
        RotationCase{"below the calibration reads back in [0, 360)",
                     {20, 0, 0},
                     {5, 0, 0},
                     kOpenMin,
                     kOpenMax,
                     {345, 0, 0}},
        RotationCase{"clamped at max x", {0, 0, 0}, {40, 0, 0}, kOpenMin, {30, 89.5f, 89.5f}, {30, 0, 0}},
        RotationCase{
            "clamped at min x", {0, 0, 0}, {-40, 0, 0}, {330, 270.5f, 270.5f}, kOpenMax, {330, 0, 0}},
        RotationCase{"clamped at max y", {0, 0, 0}, {0, 70, 0}, kOpenMin, {89.5f, 60, 89.5f}, {0, 60, 0}},
        RotationCase{
            "clamped at min y", {0, 0, 0}, {0, -70, 0}, {270.5f, 300, 270.5f}, kOpenMax, {0, 300, 0}},
        RotationCase{"clamped at max z", {0, 0, 0}, {0, 0, 50}, kOpenMin, {89.5f, 89.5f, 15}, {0, 0, 15}},
        RotationCase{
            "clamped at min z", {0, 0, 0}, {0, 0, -50}, {270.5f, 270.5f, 345}, kOpenMax, {0, 0, 345}},
        RotationCase{"limits left at zero hold the rig still", {0, 0, 0}, {25, 35, 45}, {}, {}, {0, 0, 0}}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Generated test names may hold only letters, digits and underscores, so "within limits"
      // becomes "within_limits". The cast is needed because isalnum is undefined for negative char
      // values.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

struct ClampCase {
  float angle, min, max, expected;
};

// A range runs upwards from min to max and may pass through 0. An angle outside it goes to the end
// that is nearer around the circle: 200 lies 100 from 300 but 140 from 60, so it becomes 300.
TEST(GyroClampAngle, ClampsOnTheCircle) {
  for (ClampCase c : {
           ClampCase{350, 300, 60, 350},                         // inside a range that wraps through 0
           ClampCase{200, 300, 60, 300},                         // nearer the lower end
           ClampCase{90, 300, 60, 60},                           // nearer the upper end
           ClampCase{-10, 0, 90, 0},                             // a negative angle is wrapped first
           ClampCase{30, 0, 90, 30}, ClampCase{400, 0, 90, 40},  // and so is one past a full turn
           ClampCase{45, -60, 60, 45},                           // negative limits too
           ClampCase{-45, -60, 60, 315}, ClampCase{-90, -60, 60, 300},
           ClampCase{123, 20, 20, 20},   // equal limits give that limit
           ClampCase{123, 0, 0, 0},      // limits left at zero clamp to 0
           ClampCase{-1e-7f, 0, 90, 0},  // rounds to a full turn in floats; stays in [0, 360)
       }) {
    float r = GyroControl::ClampAngle(c.angle, c.min, c.max);
    EXPECT_NEAR(r, c.expected, 1e-3f) << c.angle << " in [" << c.min << ", " << c.max << "]";
    EXPECT_GE(r, 0.0f);
    // A tiny negative angle plus 360 rounds to exactly 360 in a float, so the upper bound needs
    // its own check besides the near comparison.
    EXPECT_LT(r, 360.0f);
  }
}

TEST_F(GyroRig, StartEnablesTurnsTheParentAndCalibrates) {
  int calibrations = 0;
  // Attached before the first calibration, so the one done at start is counted.
  control->OnCalibration.AddListener([&] { ++calibrations; });
  CalibrateAt({15, 25, 0});
  EXPECT_TRUE(control->gyroBool);
  EXPECT_TRUE(gyro->enabled());
  EXPECT_TRUE(control->isCalibrated);
  EXPECT_EQ(calibrations, 1);
  EXPECT_TRUE(log.Contains("Rotation Recalibrated", LogLevel::Info));
  EXPECT_EQ(control->rotFix, (Quaternion{0, 0, 1, 0}));
  Vector3 offset = control->gyroOffset.EulerAngles();
  EXPECT_TRUE(AngleNear(offset.x, 15));
  EXPECT_TRUE(AngleNear(offset.y, 25));
  Vector3 parent = camGyro->transform().eulerAngles();
  // The rotations are compared by the angle between them, because different Euler triples can
  // describe the same rotation.
  EXPECT_NEAR(Quaternion::Angle(camGyro->transform().rotation(), Quaternion::Euler(90, 180, 0)), 0, 0.05f)
      << parent.x << " " << parent.y << " " << parent.z;
}

TEST_F(GyroRig, WithoutAGyroscopeTheRigHoldsStillAndReportsNothing) {
  // Set before any frame, so the rig finds no gyroscope when it starts.
  gyro->isSupported = false;
  camGyro->transform().SetLocalEulerAngles({0, 45, 0});
  camTarget->transform().SetLocalEulerAngles({10, 20, 30});
  Quaternion before = camTarget->transform().localRotation();
  // One counter serves all three events, since none of them may fire.
  int reports = 0;
  control->OnOutOfRotLimit.AddListener([&] { ++reports; });
  control->OnWithinRotLimit.AddListener([&] { ++reports; });
  control->OnCalibration.AddListener([&] { ++reports; });
  engine.RunFrames(10);
  EXPECT_FALSE(control->gyroBool);
  EXPECT_EQ(gyro->enableCalls, 0);
  EXPECT_EQ(camTarget->transform().localRotation(), before);
  EXPECT_NEAR(Quaternion::Angle(camGyro->transform().localRotation(), Quaternion::Euler(0, 45, 0)), 0, 1e-3f);
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GyroRig, JustAfterStartTheDeviceIsWithinLimits) {
  int out = 0, within = 0;
  control->OnOutOfRotLimit.AddListener([&] { ++out; });
  control->OnWithinRotLimit.AddListener([&] { ++within; });
  CalibrateAt({37, 80, 12});
  EXPECT_EQ(out, 0);
  // CalibrateAt includes one reporting frame, and that frame already measures against the new
  // reference.
  EXPECT_EQ(within, 1);
}

// Angles are in degrees about x; calibrationX becomes the reference and deviceX is where the
// device is then turned.
struct LimitCase {
  float calibrationX, deviceX;
  bool outOfLimits;
};

TEST_F(GyroRig, TooFarIsReportedEveryFrameAndExactlyOneReportRuns) {
  int out = 0, within = 0;
  control->OnOutOfRotLimit.AddListener([&] { ++out; });
  control->OnWithinRotLimit.AddListener([&] { ++within; });
  CalibrateAt({0, 0, 0});
  // Exactly 60 degrees still counts as within limits and 61 does not. The difference is taken
  // around the circle: from 300 to 0 is 60, though the plain numbers are 300 apart.
  for (LimitCase c : {LimitCase{0, 60, false}, LimitCase{0, 61, true}, LimitCase{0, -60, false},
                      LimitCase{0, -61, true}, LimitCase{300, 0, false}, LimitCase{300, 1, true},
                      LimitCase{30, -30, false}, LimitCase{30, -31, true}, LimitCase{10, 10, false}}) {
    Turn({c.calibrationX, 0, 0});
    // The turn before this call sets the new reference and the turn after it is the one being
    // judged.
    control->CaliberateYRot();
    Turn({c.deviceX, 0, 0});
    // Cleared after calibrating, so the five frames below are the only ones counted.
    out = within = 0;
    engine.RunFrames(5);
    // Five frames give five reports of one kind and none of the other, so the two can neither both
    // run nor both be left out.
    EXPECT_EQ(out, c.outOfLimits ? 5 : 0) << c.calibrationX << " -> " << c.deviceX;
    EXPECT_EQ(within, c.outOfLimits ? 0 : 5) << c.calibrationX << " -> " << c.deviceX;
  }
}

TEST_F(GyroRig, DefaultOutOfLimitsReportLogsEveryFrame) {
  CalibrateAt({0, 0, 0});
  Turn({0 + 61.0f, 0, 0});
  engine.RunFrames(3);
  EXPECT_EQ(log.Count("Roation Out of limits, need caliberation"), 3);
}

TEST_F(GyroRig, RecalibrationMovesTheReferenceToTheCurrentAttitude) {
  // With limits of zero the target would be held at 0, and the final reading of 10 could not
  // appear.
  OpenLimits();
  CalibrateAt({0, 0, 0});
  Turn({70, 0, 0});
  engine.Step();
  int out = 0;
  // Attached after the frame at 70 degrees, which was itself out of limits and must not be
  // counted.
  control->OnOutOfRotLimit.AddListener([&] { ++out; });
  control->CaliberateYRot();
  EXPECT_EQ(log.Count("Rotation Recalibrated"), 2);
  EXPECT_TRUE(AngleNear(control->gyroOffset.EulerAngles().x, 70));
  engine.Step();
  EXPECT_EQ(out, 0);
  // The same attitude now gives 70 - 70 = 0, and the next turn gives 80 - 70 = 10.
  EXPECT_TRUE(AngleNear(camTarget->transform().localEulerAngles().x, 0));
  Turn({80, 0, 0});
  engine.Step();
  EXPECT_TRUE(AngleNear(camTarget->transform().localEulerAngles().x, 10));
}

TEST_F(GyroRig, CalibratedViewFromTheBuiltRigIsLevel) {
  // The rig's camera child looks a quarter turn up, so that the calibrated pose looks ahead.
  camera->transform().SetLocalEulerAngles({270, 0, 0});
  CalibrateAt({270, 0, 0});  // a phone held upright
  Vector3 forward = camera->transform().forward();
  // A forward vector with no y part points at the horizon.
  EXPECT_NEAR(forward.y, 0, 1e-3f);
}

TEST_F(GyroRig, DebugOverlayShowsTheRigWhenAskedFor) {
  engine.guiEnabled = true;
  CalibrateAt({0, 0, 0});
  // GUI drawing is on, but the rig draws nothing until its own flag is set.
  EXPECT_TRUE(GUI::commands().empty());
  control->showDebugDetailes = true;
  // Position and field of view get values that are easy to recognise in the text checked at the
  // end.
  camGyro->transform().SetLocalPosition({1, 2, 3});
  camera->AddComponent<Camera>().fieldOfView = 72.5f;
  engine.Step();
  const auto& cmds = GUI::commands();
  ASSERT_EQ(cmds.size(), 7u);
  const char* labels[] = {
      "gyroOffset: ", "Gyro: ", "Rot: ", "Cam Gyro: ", "Cam target: ", "Cam : ", "fov : "};
  float tops[] = {10, 80, 140, 240, 340, 440, 540};
  for (size_t i = 0; i < cmds.size(); ++i) {
    // rfind with start 0 can match only at the beginning, so this tests that the text starts with
    // the label.
    EXPECT_EQ(cmds[i].text.rfind(labels[i], 0), 0u) << cmds[i].text;
    EXPECT_EQ(cmds[i].rect, (GUIRect{10, tops[i], 600, 60}));
    EXPECT_EQ(cmds[i].fontSize, 30);
  }
  // Vectors are written with two decimals, while the field of view keeps its plain form.
  EXPECT_EQ(cmds[3].text, "Cam Gyro: (1.00, 2.00, 3.00)");
  EXPECT_EQ(cmds[6].text, "fov : 72.5");
}

TEST_F(GyroRig, DebugOverlayWithoutAGyroscopeLeavesOutTheAttitude) {
  gyro->isSupported = false;
  engine.guiEnabled = true;
  control->showDebugDetailes = true;
  engine.Step();
  for (const auto& c : GUI::commands()) EXPECT_NE(c.text.rfind("Gyro: ", 0), 0u);
  // The loop above would also pass on an empty list, so this shows that the other lines are still
  // drawn.
  EXPECT_FALSE(GUI::commands().empty());
}

}  // namespace

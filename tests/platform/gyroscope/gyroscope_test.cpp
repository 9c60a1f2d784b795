/*
 * Checks which gyroscope the game gets and how the simulated one turns mouse movement into a phone
 * attitude. A gyroscope is installed per engine, and without one a stand-by that supports nothing
 * answers instead. The simulated one adds mouse movement to its yaw and pitch while its key is
 * held, at 0.2 degrees per pixel. It samples when the attitude is read, at most once per frame, so
 * tests set the input, step the engine and then read.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_simulator.h"
#include "platform/gyroscope/gyroscope.h"
#include "platform/gyroscope/gyroscope_factory.h"
#include "platform/gyroscope/gyroscope_simulated.h"

using namespace engine;
using namespace platform;

namespace {

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(DeviceGyroscope, NoneUntilOneIsInstalledAndEachEngineStartsWithout) {
  {
    // The scope ends this engine before the next is made, which shows that the installed gyroscope
    // goes away with it.
    Engine engine;
    EXPECT_FALSE(DeviceGyroscope().supported());
    DeviceGyroscope().SetEnabled(true);
    EXPECT_FALSE(DeviceGyroscope().enabled());
    EXPECT_EQ(DeviceGyroscope().attitude(), Quaternion::Identity());
    Gyroscope* installed = InstallGyroscope(MakeGyroscope("simulated"));
    EXPECT_EQ(&DeviceGyroscope(), installed);
    EXPECT_TRUE(DeviceGyroscope().supported());
  }
  Engine next;
  EXPECT_FALSE(DeviceGyroscope().supported());
}

TEST(GyroscopeFactory, PicksByNameAndFallsBackToNone) {
  LogCapture log;
  EXPECT_FALSE(MakeGyroscope("none")->supported());
  EXPECT_TRUE(MakeGyroscope("simulated")->supported());
  EXPECT_FALSE(MakeGyroscope("laser")->supported());
  EXPECT_TRUE(log.Contains("Unknown gyroscope backend 'laser'; using none", LogLevel::Warning));
}

struct SimulatedGyroscopeTest : ::testing::Test {
  Engine engine;
  SimulatedGyroInput input;
  // The lambda reads the fixture's input at sampling time, so a test just assigns a new value
  // before the next step.
  SimulatedGyroscope gyro{[this] { return input; }};
  // The back camera looks along the phone's own -z axis; turning that by the attitude gives its
  // direction in the world.
  Vector3 BackCamera() { return gyro.attitude() * Vector3{0, 0, -1}; }
};

TEST_F(SimulatedGyroscopeTest, StartsUprightLookingNorthAndReportsRestWhileDisabled) {
  EXPECT_EQ(gyro.attitude(), Quaternion::Identity());
  gyro.SetEnabled(true);
  engine.Step();
  ExpectNear(BackCamera(), {0, 1, 0});                     // north
  ExpectNear(gyro.attitude() * Vector3::Up(), {0, 0, 1});  // the phone's top points up
}

TEST_F(SimulatedGyroscopeTest, MouseTurnsThePhoneOnlyWhileTheKeyIsHeld) {
  gyro.SetEnabled(true);
  input = {false, {450, 0}};
  engine.Step();
  gyro.attitude();
  ExpectNear(BackCamera(), {0, 1, 0});
  // 450 px x 0.2 = 90 degrees, from north (+y) round to east (+x).
  input = {true, {450, 0}};  // 90 degrees to the right
  engine.Step();
  ExpectNear(BackCamera(), {1, 0, 0});
  input = {true, {0, 450}};  // and tilted fully up
  engine.Step();
  ExpectNear(BackCamera(), {0, 0, 1});
  engine.Step();  // already straight up: the tilt stops there
  EXPECT_FLOAT_EQ(gyro.pitch(), 180);
}

TEST_F(SimulatedGyroscopeTest, SamplesTheMouseOncePerFrame) {
  gyro.SetEnabled(true);
  // 50 px to the left is +10 degrees, as yaw grows counter-clockwise. Four reads in one frame must
  // still give 10, not 40.
  input = {true, {-50, 0}};
  engine.Step();
  for (int i = 0; i < 4; ++i) gyro.attitude();
  EXPECT_FLOAT_EQ(gyro.yaw(), 10);
}

TEST(SimulatedGyroscopeInput, TheMouseTurnsThePhoneWhileGIsHeld) {
  Engine engine;
  InputSimulator input;
  SimulatedGyroscope gyro;
  gyro.SetEnabled(true);
  input.Move({100, 100});
  engine.Step();
  input.Move({150, 100});  // not held: nothing turns
  engine.Step();
  // Reading the attitude takes the sample; the result itself is not needed.
  gyro.attitude();
  EXPECT_FLOAT_EQ(gyro.yaw(), 0);
  input.PressKey(KeyCode::G);
  engine.Step();
  input.Move({200, 125});
  engine.Step();
  gyro.attitude();
  // Yaw wraps into the 0 to 360 range: 0 - 10 becomes 350. Pitch starts at 90 for an upright
  // phone, and 25 px add 5.
  EXPECT_FLOAT_EQ(gyro.yaw(), 350);   // 50 pixels to the right: 10 degrees clockwise
  EXPECT_FLOAT_EQ(gyro.pitch(), 95);  // 25 pixels up
  input.ReleaseKey(KeyCode::G);
  engine.Step();
  input.Move({0, 0});
  engine.Step();
  gyro.attitude();
  EXPECT_FLOAT_EQ(gyro.yaw(), 350);
}

}  // namespace

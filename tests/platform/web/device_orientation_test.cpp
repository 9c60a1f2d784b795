// The page's orientation events as the gyroscope's attitude.
#include "platform/web/device_orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/engine.h"
#include "platform/gyroscope/gyroscope_fake.h"
#include "platform/gyroscope/gyroscope_simulated.h"

namespace platform {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Compares what the rotations do to the axes, not their components, because q and -q are the same
// turn with opposite signs. All three axes are needed: a vector along the axis of a turn does not
// show that turn.
void ExpectSameTurn(Quaternion a, Quaternion b, const char* what) {
  for (Vector3 v : {Vector3::Right(), Vector3::Up(), Vector3::Forward()}) {
    const Vector3 p = a * v, q = b * v;
    EXPECT_NEAR(p.x, q.x, 1e-4f) << what;
    EXPECT_NEAR(p.y, q.y, 1e-4f) << what;
    EXPECT_NEAR(p.z, q.z, 1e-4f) << what;
  }
}

TEST(DeviceOrientation, AnglesTurnAboutTheVerticalThenTheDevicesXThenItsY) {
  ExpectSameTurn(AttitudeFromOrientation(0, 0, 0), Quaternion::Identity(), "lying flat, face up");
  // Lying flat, x points to the right edge, y to the top edge and z up out of the screen. A
  // quarter turn of gamma alone therefore takes the right edge to z = -1.
  const Vector3 rolled = AttitudeFromOrientation(0, 0, 90) * Vector3::Right();
  EXPECT_NEAR(rolled.z, -1.0f, 1e-5f) << "gamma rolls the right edge down";
  const Vector3 tipped = AttitudeFromOrientation(0, 90, 0) * Vector3::Up();
  EXPECT_NEAR(tipped.z, 1.0f, 1e-5f) << "beta stands the top edge up";
  const Vector3 turned = AttitudeFromOrientation(90, 0, 0) * Vector3::Up();
  EXPECT_NEAR(turned.x, -1.0f, 1e-5f) << "alpha turns the top counter-clockwise from above";
  // The single turns above would pass with any order of the three. Three different nonzero angles
  // fix the order: the rightmost factor acts on a vector first, which equals turning about the
  // vertical, then about the device's own x, then about its own y.
  ExpectSameTurn(AttitudeFromOrientation(30, 50, 20),
                 Quaternion::AngleAxis(30, Vector3::Forward()) * Quaternion::AngleAxis(50, Vector3::Right()) *
                     Quaternion::AngleAxis(20, Vector3::Up()),
                 "z, then x, then y");
}

// The phone held up in the browser turns the rig as the desktop's G and mouse do.
TEST(DeviceOrientation, AnUprightPhoneReadsAsTheDesktopStandInDoes) {
  engine::Engine e;
  for (float yaw : {0.0f, 45.0f, 300.0f}) {
    for (float pitch : {90.0f, 60.0f, 120.0f}) {
      SimulatedGyroscope simulated([] { return SimulatedGyroInput{}; });
      simulated.SetEnabled(true);
      // The stand-in turns from its upright start; set its angles through its own input.
      SimulatedGyroscope turned([&, first = true]() mutable {
        // The lambda keeps its own first flag, so the drag is reported on the first poll only;
        // later polls return no input and the angles are not added again.
        SimulatedGyroInput in;
        if (first) {
          in.held = true;
          in.mouseDelta = {-yaw / SimulatedGyroscope::kDegreesPerPixel,
                           (pitch - 90.0f) / SimulatedGyroscope::kDegreesPerPixel};
        }
        first = false;
        return in;
      });
      turned.SetEnabled(true);
      // Gamma is 0 because the mouse drag sets only two angles.
      ExpectSameTurn(AttitudeFromOrientation(yaw, pitch, 0), turned.attitude(),
                     "alpha and beta as yaw and pitch");
    }
  }
}

TEST(DeviceOrientation, ALandscapeScreenTurnsTheFrameBack) {
  // The fourth argument is the screen's angle. The correction is multiplied on the right, so it
  // turns about the device's own z axis: 90 gives -90, and 270 gives -270, which is the same turn
  // as +90.
  const Quaternion portrait = AttitudeFromOrientation(20, 80, 10, 0);
  ExpectSameTurn(AttitudeFromOrientation(20, 80, 10, 90),
                 portrait * Quaternion::AngleAxis(-90, Vector3::Forward()), "left side down");
  ExpectSameTurn(AttitudeFromOrientation(20, 80, 10, 270),
                 portrait * Quaternion::AngleAxis(90, Vector3::Forward()), "right side down");
}

TEST(DeviceOrientation, WithoutEventsWithAnglesThePageHasNoGyroscope) {
  auto reading = std::make_shared<OrientationReading>();
  OrientationGyroscope gyro(reading);
  gyro.SetEnabled(true);
  EXPECT_FALSE(gyro.supported());
  EXPECT_EQ(gyro.attitude(), Quaternion::Identity());

  const double nan = std::numeric_limits<double>::quiet_NaN();
  reading->Update(false, 0, 0, 0, 0);  // a sensor without angles
  // This event claims to have angles, but its alpha is not a number. It must be dropped as a
  // whole, even though beta and gamma are usable.
  reading->Update(true, nan, 10, 10, 0);
  EXPECT_FALSE(gyro.supported()) << "no angles, or broken ones, are no gyroscope";

  // The gyroscope shares the reading with the test, so a later event makes it supported; it was
  // enabled before that and needs no second SetEnabled.
  reading->Update(true, 10, 90, 0, 0);
  EXPECT_TRUE(gyro.supported());
  EXPECT_TRUE(gyro.enabled());
  ExpectSameTurn(gyro.attitude(), AttitudeFromOrientation(10, 90, 0), "the latest event");
  // Unlike a broken alpha, a missing screen angle does not reject the event: the new alpha of 40
  // is taken and the screen counts as turned by 0.
  reading->Update(true, 40, 90, 0, nan);  // no screen angle: upright
  ExpectSameTurn(gyro.attitude(), AttitudeFromOrientation(40, 90, 0), "read afresh");
  gyro.SetEnabled(false);
  EXPECT_EQ(gyro.attitude(), Quaternion::Identity()) << "a disabled gyroscope is at rest";
}

// A desktop browser sends no orientation: the window's stand-in turns the phone until one comes.
TEST(DeviceOrientation, TheStandInTurnsThePhoneUntilTheFirstEvent) {
  auto reading = std::make_shared<OrientationReading>();
  auto fake = std::make_unique<FakeGyroscope>();
  // Taken before the move below, which hands over ownership but leaves the object at the same
  // address, so the test can still watch it.
  FakeGyroscope* standIn = fake.get();
  standIn->deviceAttitude = Quaternion::AngleAxis(30, Vector3::Right());
  OrientationGyroscope gyro(reading, std::move(fake));
  EXPECT_TRUE(gyro.supported());
  gyro.SetEnabled(true);
  EXPECT_EQ(standIn->enableCalls, 1);
  ExpectSameTurn(gyro.attitude(), standIn->deviceAttitude, "the stand-in's");
  reading->Update(true, 0, 90, 0, 0);
  ExpectSameTurn(gyro.attitude(), AttitudeFromOrientation(0, 90, 0), "the device's from its first event");

  standIn = nullptr;
  auto none = std::make_unique<FakeGyroscope>();
  none->isSupported = false;
  OrientationGyroscope withoutOne(std::make_shared<OrientationReading>(), std::move(none));
  EXPECT_FALSE(withoutOne.supported()) << "a stand-in without a gyroscope is none";
}

}  // namespace
}  // namespace platform

/*
 * Checks that Euler angles survive a round trip through a quaternion, how values print, and how
 * long a capped frame waits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/frame_pacer.h"
#include "engine/core/math.h"
#include "engine/core/value_text.h"

using namespace engine;

namespace {

// Angle between two rotations, accurate for small angles too.
double AngleBetween(Quaternion a, Quaternion b) {
  // The vector part of the relative rotation has length sin(angle / 2). Arcsine stays precise near
  // zero, where arccosine of w would not, and the clamp keeps rounding from pushing its input past
  // 1.
  Quaternion d = a.Inverse() * b;
  double v = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  return 2 * std::asin(std::min(v, 1.0)) * 180 / 3.14159265358979;
}

TEST(EulerReadBack, RebuildsTheSameRotationAcrossTheRangeAndNearStraightUpOrDown) {
  double worst = 0;
  for (float x = -180; x <= 180; x += 0.25f)
    for (float y : {0.0f, 30.0f, 200.0f})
      for (float z : {0.0f, 45.0f, 300.0f}) {
        Quaternion q = Quaternion::Euler(x, y, z);
        // Rotations are compared rather than angles, since different Euler triples can name the
        // same rotation.
        worst = std::max(worst, AngleBetween(q, Quaternion::Euler(q.EulerAngles())));
      }
  // Near 90 degrees of pitch, yaw and roll turn about the same axis, so reading them back is least
  // stable here.
  for (float x : {89.9f, 89.99f, 90.0f, 90.01f, 270.0f, 269.9f, -89.95f}) {
    Quaternion q = Quaternion::Euler(x, 200, 45);
    worst = std::max(worst, AngleBetween(q, Quaternion::Euler(q.EulerAngles())));
  }
  EXPECT_LT(worst, 0.1);
}

TEST(ValueText, VectorsAndNumbersAsTheEnginePrintsThem) {
  EXPECT_EQ(ToString(Vector3{1, -2.5f, 0.126f}), "(1.00, -2.50, 0.13)");
  EXPECT_EQ(ToString(Vector2{3, 4}), "(3.00, 4.00)");
  EXPECT_EQ(ToString(60.0f), "60");
  EXPECT_EQ(ToString(0.1f), "0.1");
}

TEST(FramePacer, WaitsOutTheRestOfTheFrameOnlyWhenCapped) {
  struct Case {
    int fps;
    double began, now, wait;
  };
  // A frame that has already overrun its 1/30 s waits zero, not a negative time, and a rate of -1
  // or 0 means no cap.
  for (Case c : {Case{30, 0, 0.010, 1.0 / 30 - 0.010}, Case{30, 5, 5.5, 0}, Case{-1, 0, 0, 0},
                 Case{0, 0, 0, 0}, Case{60, 1, 1, 1.0 / 60}}) {
    EXPECT_NEAR(FramePacer::WaitSeconds(c.fps, c.began, c.now), c.wait, 1e-9) << c.fps;
  }
}

}  // namespace

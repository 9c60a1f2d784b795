/*
 * Checks the engine's rotation, matrix and random number code against results worked out by hand
 * or rebuilt from simpler calls. Geometry is compared within a small tolerance, while the yaw-only
 * and normalising cases demand exact floats, because a shortcut there must give what the full
 * calculation gives. The random tests seed the shared generator first, so that their draws can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, AppliesZThenXThenY) {
  // z first: the forward axis rolls; then x pitches it; then y yaws.
  Quaternion q = Quaternion::Euler(90, 90, 0);
  // The result tells the order: pitch takes forward to down, and the yaw leaves down alone. Yaw
  // first would give {1, 0, 0}, which the pitch about x could not move.
  ExpectNear(q * Vector3::Forward(), {0, -1, 0});
  Quaternion zx = Quaternion::Euler(90, 0, 90);
  // Roll takes right to up, then pitch takes up to forward; with the pitch first the result would
  // be {0, 1, 0}.
  ExpectNear(zx * Vector3::Right(), {0, 0, 1});
  Quaternion manual = Quaternion::AngleAxis(30, Vector3::Up()) * Quaternion::AngleAxis(20, Vector3::Right()) *
                      Quaternion::AngleAxis(10, Vector3::Forward());
  Quaternion e = Quaternion::Euler(20, 30, 10);
  // q and -q are the same turn, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(manual, e)), 1.0f, 1e-6f);
}

TEST(Euler, ReadsBackInZeroTo360) {
  struct Case {
    Vector3 in, out;
  };
  for (Case c : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, -20, -30}, {350, 340, 330}},
                 Case{{0, 370, 0}, {0, 10, 0}}, Case{{45, 0, 0}, {45, 0, 0}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
    Vector3 back = Quaternion::Euler(c.in).EulerAngles();
    ExpectNear(back, c.out);
    for (float v : {back.x, back.y, back.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
  }
}

TEST(Euler, AYawAloneIsTheSameBitsAsTheFullProduct) {
  // A heading (x and z +0) skips the products with the two identity turns; seeded games depend on
  // it giving exactly what the products give, signed zeros included.
  auto bits = [](Quaternion q) {
    // Raw bits are compared because == would call +0 and -0 equal.
    std::array<uint32_t, 4> b;
    std::memcpy(b.data(), &q, sizeof b);
    return b;
  };
  auto product = [](float x, float y, float z) {
    // AngleAxis about a unit axis is the engine's single-axis turn to the bit.
    return Quaternion::AngleAxis(y, Vector3::Up()) * Quaternion::AngleAxis(x, Vector3::Right()) *
           Quaternion::AngleAxis(z, Vector3::Forward());
  };
  std::vector<float> yaws = {0.0f,   -0.0f,  1.5f,    -1.5f,  90.0f,  180.0f,   -180.0f, 360.0f,
                             720.0f, 1e-40f, -1e-40f, 1e-30f, 3.0e5f, -7.77e7f, 1e30f};
  // Steps of 0.0371 degrees reach 742 either way, just past two full turns.
  for (int i = -20000; i <= 20000; ++i) yaws.push_back(i * 0.0371f);
  for (float y : yaws) {
    EXPECT_EQ(bits(Quaternion::Euler(0, y, 0)), bits(product(0, y, 0))) << "yaw " << y;
    EXPECT_EQ(bits(Quaternion::Euler(-0.0f, y, 0)), bits(product(-0.0f, y, 0))) << "yaw " << y;
    EXPECT_EQ(bits(Quaternion::Euler(0, y, -0.0f)), bits(product(0, y, -0.0f))) << "yaw " << y;
  }
  EXPECT_TRUE(std::isnan(Quaternion::Euler(0, NAN, 0).w));
  EXPECT_TRUE(std::isnan(Quaternion::Euler(0, INFINITY, 0).y));
}

TEST(Quaternion, NormalisingKeepsExactlyThoseWhoseLengthRoundsToOne) {
  // Normalized skips the root and the division for two squared lengths only; every float around 1
  // shows that those are exactly the ones whose root is 1.
  for (float s = 0.999f; s < 1.001f; s = std::nextafter(s, 2.0f)) {
    // The second value is the next float above 1: its root, about 1 + 2^-24, rounds down to 1. The
    // float just below 1 has a root that rounds to itself, so it must still be divided.
    bool skipped = s == 1.0f || s == 0x1.000002p0f;
    EXPECT_EQ(std::sqrt(s) == 1.0f, skipped) << s;
  }
  Quaternion q = Quaternion::Euler(10, 20, 30);
  float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  Quaternion n = q.Normalized();
  EXPECT_EQ(n, (Quaternion{q.x / m, q.y / m, q.z / m, q.w / m}));
  Quaternion doubled{2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w};
  // Doubling is exact in binary floats, so the length doubles exactly too and needs no new root.
  m = 2 * m;
  EXPECT_EQ(doubled.Normalized(), (Quaternion{doubled.x / m, doubled.y / m, doubled.z / m, doubled.w / m}));
}

TEST(Matrix, InverseUndoesTransformAndRotationApplies) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
  ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint({4, 5, 6})), {4, 5, 6});
  ExpectNear(Quaternion::LookRotation({1, 0, 0}) * Vector3::Forward(), {1, 0, 0});
}

TEST(Random, RangesFollowTheEngineRules) {
  Random::InitState(1);
  bool sawMin = false;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);  // max excluded
    sawMin |= v == 0;
    float f = Random::Range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
    float u = Random::Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_TRUE(sawMin);
  // An empty range gives back its minimum instead of failing.
  EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(Random, SameSeedSameSequence) {
  Random::InitState(42);
  std::vector<int> a;
  for (int i = 0; i < 10; ++i) a.push_back(Random::Range(0, 1000));
  Random::InitState(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 1000), a[i]);
}

}  // namespace

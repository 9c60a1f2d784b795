/*
 * Checks that world matrices, rotations and positions stay right when something above them in the
 * hierarchy changes after they were read. The fixture builds a small tree, a table of changes is
 * applied to it one after another, and after each one the engine's answers are compared with
 * values recomputed from local placement alone. The comparison is exact, so the recomputation has
 * to multiply in the same order as the engine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

using namespace engine;

namespace {

struct TransformTest : ::testing::Test {
  Engine engine;
  // Members initialise in declaration order, so engine must stay above the scene and the
  // transforms taken from it.
  Scene& scene = engine.scenes().DefaultScene();
  Transform& top = scene.CreateGameObject("top").transform();
  Transform& middle = scene.CreateGameObject("middle").transform();
  Transform& leaf = scene.CreateGameObject("leaf").transform();
  Transform& other = scene.CreateGameObject("other").transform();

  void SetUp() override {
    top.SetLocalPosition({1, 2, 3});
    top.SetLocalRotation(Quaternion::Euler(10, 20, 30));
    middle.SetParent(&top, false);
    middle.SetLocalPosition({0.5f, -1, 2});
    middle.SetLocalRotation(Quaternion::Euler(0, 45, 0));
    middle.SetLocalScale({2, 2, 2});
    leaf.SetParent(&middle, false);
    leaf.SetLocalPosition({0, 0.25f, 1});
    leaf.SetLocalRotation(Quaternion::Euler(5, 0, 80));
    other.SetLocalPosition({-4, 0, 0});
  }
};

// The world matrix and rotation as the chain of local values gives them, computed afresh.
Matrix4x4 FreshMatrix(const Transform& t) {
  Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? FreshMatrix(*t.parent()) * local : local;
}
Quaternion FreshRotation(const Transform& t) {
  // Normalised at every level below the root, since one final normalisation could differ in the
  // last bits.
  return t.parent() ? (FreshRotation(*t.parent()) * t.localRotation()).Normalized() : t.localRotation();
}

bool SameBits(const Matrix4x4& a, const Matrix4x4& b) {
  // memcmp tells +0 from -0, so even the sign of a zero must match.
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}
bool SameBits(Quaternion a, Quaternion b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

TEST_F(TransformTest, WorldPlacementFollowsEveryChangeAboveItAfterBeingRead) {
  struct Change {
    std::string what;
    std::function<void()> apply;
  };
  // Order matters: each change starts from what the ones before it left. The old parent moves only
  // once the leaf has gone under other, which shows that the leaf no longer follows it.
  const Change changes[] = {
      {"the top moves",
       [&] {
         top.SetPosition({3, 0, -1});
       }},
      {"the middle turns", [&] { middle.SetLocalRotation(Quaternion::Euler(30, 0, 0)); }},
      {"the top grows",
       [&] {
         top.SetLocalScale({1, 3, 1});
       }},
      {"the leaf moves itself",
       [&] {
         leaf.SetLocalPosition({1, 1, 1});
       }},
      {"the leaf goes under another object", [&] { leaf.SetParent(&other, false); }},
      {"the old parent moves",
       [&] {
         middle.SetLocalPosition({9, 9, 9});
       }},
      {"the new parent turns",
       [&] {
         other.Rotate({0, 90, 0});
       }},
      {"the leaf comes back, keeping its place", [&] { leaf.SetParent(&middle); }},
      {"the leaf becomes a root", [&] { leaf.SetParent(nullptr); }},
      {"nothing changes", [] {}},
  };
  for (const Change& change : changes) {
    leaf.localToWorldMatrix();  // read before each change, so that what was read could go stale
    leaf.rotation();
    middle.worldToLocalMatrix();
    change.apply();
    EXPECT_TRUE(SameBits(leaf.localToWorldMatrix(), FreshMatrix(leaf))) << change.what;
    EXPECT_TRUE(SameBits(leaf.rotation(), FreshRotation(leaf))) << change.what;
    EXPECT_TRUE(SameBits(middle.localToWorldMatrix(), FreshMatrix(middle))) << change.what;
    EXPECT_TRUE(SameBits(middle.worldToLocalMatrix(), FreshMatrix(middle).Inverse())) << change.what;
    const Vector3 p = leaf.position();
    // Built from the parent's matrix and not from the leaf's own, because the match is expected to
    // the last bit.
    const Vector3 fresh = leaf.parent() ? FreshMatrix(*leaf.parent()).MultiplyPoint(leaf.localPosition())
                                        : leaf.localPosition();
    EXPECT_TRUE(p.x == fresh.x && p.y == fresh.y && p.z == fresh.z) << change.what;
  }
}

}  // namespace

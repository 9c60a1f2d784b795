/*
 * Checks that screen points, rays and world points map onto one another through a camera on an 800
 * by 600 screen, and which camera counts as the main one. The fixture puts the camera away from
 * the origin and turns it about two axes, so a swapped axis or a lost translation shows in the
 * results. Screen points are pixels with depth in z.
 */
#include "engine/graphics/camera.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    engine.SetScreenSize({800, 600});
    // Create places the object in the current engine, which is the member built before this body
    // runs.
    GameObject& o = GameObject::Create("Camera");
    o.tag = "MainCamera";
    o.transform().SetPosition({1, 2, 3});
    o.transform().SetRotation(Quaternion::Euler(20, 45, 0));
    camera = &o.AddComponent<Camera>();
  }
  Engine engine;
  // Points at a component owned by the engine, so it is valid only while the engine lives.
  Camera* camera;
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, ScreenCentreRayPointsAlongForward) {
  Ray ray = camera->ScreenPointToRay({400, 300, 0});
  ExpectNear(ray.direction, camera->transform().forward());
  // The ray starts 0.3 ahead of the camera along forward, not at the camera itself.
  ExpectNear(ray.origin, camera->transform().position() + camera->transform().forward() * 0.3f);
}

TEST_F(CameraTest, ScreenOriginIsBottomLeft) {
  // Without a rotation the camera's right and up are world x and y, so the signs below read
  // directly as left, right, down and up.
  camera->transform().SetRotation(Quaternion::Identity());
  Ray bottomLeft = camera->ScreenPointToRay({0, 0, 0});
  EXPECT_LT(bottomLeft.direction.x, 0);
  EXPECT_LT(bottomLeft.direction.y, 0);
  Ray topRight = camera->ScreenPointToRay({800, 600, 0});
  EXPECT_GT(topRight.direction.x, 0);
  EXPECT_GT(topRight.direction.y, 0);
  // The top edge sits half the vertical field of view above forward.
  Ray top = camera->ScreenPointToRay({400, 600, 0});
  // At mid-width the direction has no x part, so atan2 of y and z is its angle above forward.
  EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * kRadToDeg, camera->fieldOfView / 2, 1e-3f);
}

TEST_F(CameraTest, WorldAndScreenPointsRoundTrip) {
  for (Vector3 screen : {Vector3{400, 300, 5}, Vector3{10, 590, 2}, Vector3{799, 1, 40}}) {
    Vector3 world = camera->ScreenToWorldPoint(screen);
    // These are pixels, hence the wider tolerance of 0.02.
    ExpectNear(camera->WorldToScreenPoint(world), screen, 2e-2f);
    // The ray through the pixel passes through the point.
    Ray ray = camera->ScreenPointToRay(screen);
    // Measured from the ray's own origin; even the nearest depth, 2, lies beyond its 0.3 start.
    Vector3 toPoint = (world - ray.origin).Normalized();
    ExpectNear(toPoint, ray.direction, 1e-3f);
  }
}

TEST_F(CameraTest, RayThroughAPixelHitsTheObjectDrawnThere) {
  GameObject& target = GameObject::Create("Target");
  target.AddComponent<BoxCollider>();
  target.transform().SetPosition(camera->transform().position() + camera->transform().forward() * 10);
  Vector3 screen = camera->WorldToScreenPoint(target.transform().position());
  RaycastHit hit;
  // No frame runs between moving the target and this query, so the raycast must already see the
  // new position.
  ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(screen), 100, hit));
  EXPECT_EQ(hit.gameObject, &target);
}

TEST_F(CameraTest, MainIsTheEnabledCameraOnTheActiveMainCameraObject) {
  EXPECT_EQ(Camera::main(), camera);
  // Each condition is broken alone and restored before the next, so every null below has one
  // cause: disabled, inactive or wrongly tagged.
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  camera->SetEnabled(true);
  camera->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  camera->gameObject().SetActive(true);
  camera->gameObject().tag = "Untagged";
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace engine

/*
 * Runs a physics body next to the display component and checks that the velocities it reads reach
 * its public field and the log. Each test builds its own LogCapture and Engine, sets up one
 * object, runs a fixed number of frames, and only then reads the field or counts exact log lines.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/device/object_kinematic_display.h"

using namespace engine;

namespace {

TEST(ObjectKinematicDisplay, LogsTheBodysVelocitiesEveryFrame) {
  LogCapture log;
  Engine engine;
  GameObject& o = engine.scenes().DefaultScene().CreateGameObject("ball");
  o.AddComponent<BoxCollider>();
  auto& body = o.AddComponent<Rigidbody>();
  // With gravity and angular drag off, both velocities keep their set values, so the same text can
  // match in all four frames.
  body.SetUseGravity(false);
  body.SetAngularDrag(0);
  auto& display = o.AddComponent<game::ObjectKinematicDisplay>();
  body.SetVelocity({1, 0, -2});
  body.SetAngularVelocity({0, 3, 0});
  engine.RunFrames(4);
  EXPECT_NEAR(display.objectVelocity.x, 1, 1e-4f);
  EXPECT_NEAR(display.objectVelocity.z, -2, 1e-4f);
  EXPECT_EQ(log.Count("Object Velocity: (1.00, 0.00, -2.00)"), 4);
  EXPECT_EQ(log.Count("Object Angular Velocity: (0.00, 3.00, 0.00)"), 4);
}

TEST(ObjectKinematicDisplay, FollowsAFallingBody) {
  LogCapture log;
  Engine engine;
  GameObject& o = engine.scenes().DefaultScene().CreateGameObject("ball");
  o.AddComponent<BoxCollider>();
  auto& body = o.AddComponent<Rigidbody>();
  auto& display = o.AddComponent<game::ObjectKinematicDisplay>();
  engine.RunFrames(30);
  EXPECT_LT(display.objectVelocity.y, -1);
  // Near-exact equality needs the display's last reading to be as recent as the body's last
  // physics step.
  EXPECT_FLOAT_EQ(display.objectVelocity.y, body.velocity().y);
}

TEST(ObjectKinematicDisplay, WithoutABodyItWarnsOnceAndLogsNothingElse) {
  LogCapture log;
  Engine engine;
  GameObject& o = engine.scenes().DefaultScene().CreateGameObject("decor");
  o.AddComponent<game::ObjectKinematicDisplay>();
  engine.RunFrames(5);
  EXPECT_EQ(log.Count("ObjectKinematicDisplay on 'decor' has no Rigidbody to read"), 1);
  // One line in total rules out velocity lines as well as a repeated warning.
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace

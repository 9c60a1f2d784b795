// The second hit handler: the hit table on every contact, no target, and its own lifetime.
#include "game/throwing/ball_multiplayer.h"
#include "game/session/game_score.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/conveyor/check_prop.h"
#include "game/session/smash_session_controller.h"
#include "throwing_world.h"

namespace game {
namespace {

// The body is kinematic and free of gravity, so the ball stays where the test puts it and contacts
// come only from its 0.05 trigger sphere.
engine::GameObject& MakeBall(ThrowingWorld& w, engine::Vector3 at) {
  engine::GameObject& ball = engine::GameObject::Create("Ball");
  ball.transform().SetPosition(at);
  auto& rb = ball.AddComponent<engine::Rigidbody>();
  rb.SetIsKinematic(true);
  rb.SetUseGravity(false);
  auto& trigger = ball.AddComponent<engine::SphereCollider>();
  trigger.SetRadius(0.05f);
  trigger.SetIsTrigger(true);
  ball.AddComponent<BallMultiplayer>().IsSingleplayer = w.singlePlayer;
  return ball;
}

TEST(BallMultiplayer, SmashesEveryCanItPassesWithinATenthOfASecondThenGoes) {
  ThrowingWorld w;
  w.session->CurrentSmashStageType = SmashStageType::Glass;
  engine::GameObject& first = w.AddProp({"SodaCan", "soda_can (1)"}, {0, 0, 0});
  engine::GameObject& second = w.AddProp({"SodaCan", "soda_can (2)"}, {0, 0, 1});
  engine::GameObject& ball = MakeBall(w, {0, 0, 0});
  // Tells later whether the ball is gone without touching the reference to it.
  engine::Handle<engine::GameObject> handle(&ball);
  w.e.Step();
  w.e.Step();
  EXPECT_TRUE(first.GetComponent<engine::Rigidbody>()->isKinematic()) << "the first can is crushed";
  // Carries the same ball one unit along z onto the second can, before the 0.1 s since its first
  // hit has run out.
  ball.transform().SetPosition({0, 0, 1});
  w.e.Step();
  w.e.Step();
  EXPECT_TRUE(second.GetComponent<engine::Rigidbody>()->isKinematic()) << "and the second, 0.03 s later";
  // In the Glass stage a soda can scores 1, so two cans make 2.
  EXPECT_EQ(GameScore::Value(), 2);
  // The countdown runs from the latest acting contact, so the second can has postponed the ball's
  // end.
  w.e.RunGameSeconds(0.1);
  EXPECT_FALSE(handle) << "0.1 s after the last contact that acted";
}

TEST(BallMultiplayer, TouchingOnlyTheBeltEndsItSoonAndTouchingNothingAfterThreeSeconds) {
  ThrowingWorld w;
  engine::GameObject& belt = engine::GameObject::Create("BeltCollider");
  belt.tag = "BeltColliders";
  belt.transform().SetPosition({5, 0, 0});
  belt.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
  // The balls sit ten units apart, so only the first overlaps the belt's box and the other meets
  // nothing.
  engine::Handle<engine::GameObject> onBelt(&MakeBall(w, {5, 0, 0}));
  engine::Handle<engine::GameObject> alone(&MakeBall(w, {-5, 0, 0}));
  w.e.RunGameSeconds(0.1);
  EXPECT_FALSE(onBelt);
  EXPECT_TRUE(alone);
  // Brings the total to 2.9 s, just short of the three-second limit; the 0.2 s that follow make it
  // 3.1 s and cross it.
  w.e.RunGameSeconds(2.8);
  EXPECT_TRUE(alone);
  w.e.RunGameSeconds(0.2);
  EXPECT_FALSE(alone);
}

}  // namespace
}  // namespace game

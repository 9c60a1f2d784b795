// Props resting on the thin belt while their velocity is overwritten every fixed step must stay on
// top of it, and small fast balls must not pass through thin colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/capsule_collider.h"
#include "physics_test_util.h"

namespace engine {
namespace {

constexpr float kBeltThickness = 0.05f;
constexpr float kBeltTop = 0.0f;

// Drives its body sideways the way the belt does: the horizontal velocity is overwritten every
// fixed step, the vertical one is kept.
class SideDriver : public Component {
 public:
  Vector3 drive{0, 0, 0.3f};
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    Vector3 v = rb->velocity();
    rb->SetVelocity({drive.x, v.y, drive.z});
  }
};

enum class Shape { LyingCapsule, Sphere, Box };

struct RestCase {
  const char* name;
  Shape shape;
  float restHeight;  // centre above the belt top when resting
  float mass;
};

GameObject& MakeBelt() {
  GameObject& belt =
      testing::MakeBox("Belt", {0, kBeltTop - kBeltThickness / 2, 0}, {2, kBeltThickness, 20}, false);
  belt.GetComponent<BoxCollider>()->SetFriction(0.0f);
  return belt;
}

GameObject& MakeProp(const RestCase& c, Vector3 at) {
  GameObject& prop = GameObject::Create(c.name);
  prop.transform().SetPosition(at + Vector3{0, c.restHeight, 0});
  switch (c.shape) {
    case Shape::LyingCapsule: {
      auto& capsule = prop.AddComponent<CapsuleCollider>();
      capsule.SetRadius(0.035f);
      capsule.SetHeight(0.24f);
      capsule.SetDirection(1);
      prop.transform().SetEulerAngles({0, 0, 90});  // an upright bottle tipped onto its side
      break;
    }
    case Shape::Sphere:
      prop.AddComponent<SphereCollider>().SetRadius(0.045f);
      break;
    case Shape::Box:
      prop.AddComponent<BoxCollider>().SetSize({0.1f, 0.15f, 0.06f});
      break;
  }
  prop.AddComponent<Rigidbody>().SetMass(c.mass);
  prop.AddComponent<SideDriver>();
  return prop;
}

class RestingOnThinBelt : public ::testing::TestWithParam<RestCase> {
 protected:
  Engine engine;
};

TEST_P(RestingOnThinBelt, StaysOnTopWhileItsVelocityIsOverwrittenEveryStep) {
  const RestCase& c = GetParam();
  MakeBelt();
  GameObject& prop = MakeProp(c, {0, 0, -5});
  constexpr double kSeconds = 5.0;
  float lowest = c.restHeight;
  for (int frame = 0; frame < static_cast<int>(kSeconds * 60); ++frame) {
    engine.Step();
    lowest = std::min(lowest, prop.transform().position().y);
  }
  float sinkMm = (c.restHeight - lowest) * 1000.0f;
  std::printf("[ figure   ] %s sank at most %.2f mm over %.1f s, %.2f mm at the end\n", c.name, sinkMm,
              kSeconds, (c.restHeight - prop.transform().position().y) * 1000.0f);
  EXPECT_LT(sinkMm, 3.0f) << c.name << " sank into the belt";
  EXPECT_GT(prop.transform().position().z, -5.0f + 0.3f * kSeconds * 0.9f) << "it was not carried";
}

INSTANTIATE_TEST_SUITE_P(Props, RestingOnThinBelt,
                         ::testing::Values(RestCase{"LyingCapsule", Shape::LyingCapsule, 0.035f, 0.4f},
                                           RestCase{"Sphere", Shape::Sphere, 0.045f, 0.15f},
                                           RestCase{"Box", Shape::Box, 0.075f, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A small ball thrown hard moves further in one step than the belt is thick or a prop is wide.
struct ThrowCase {
  const char* name;
  float speed;
  bool atProp;  // else straight down at the belt
};

class FastBall : public ::testing::TestWithParam<ThrowCase> {
 protected:
  Engine engine;
};

TEST_P(FastBall, DoesNotPassThroughThinColliders) {
  const ThrowCase& c = GetParam();
  MakeBelt();
  GameObject& ball = GameObject::Create("Ball");
  ball.AddComponent<SphereCollider>().SetRadius(0.05f);
  if (c.atProp) {
    // A bottle standing on the belt, the ball thrown level at its middle from a metre away.
    GameObject& prop = testing::MakeBox("Prop", {0, 0.125f, 0}, {0.07f, 0.25f, 0.07f}, true);
    prop.GetComponent<Rigidbody>()->SetMass(0.4f);
    ball.transform().SetPosition({0, 0.125f, -1});
    auto& rb = ball.AddComponent<Rigidbody>();
    rb.SetMass(0.1f);
    rb.SetVelocity({0, 0, c.speed});
    engine.RunGameSeconds(0.2);
    EXPECT_LT(ball.transform().position().z, prop.transform().position().z) << "the ball passed the prop";
    EXPECT_GT(prop.GetComponent<Rigidbody>()->velocity().z, 0.5f) << "the prop was not hit";
  } else {
    ball.transform().SetPosition({0, 1, 0});
    auto& rb = ball.AddComponent<Rigidbody>();
    rb.SetMass(0.1f);
    rb.SetVelocity({0, -c.speed, 0});
    float lowest = 1;
    for (int frame = 0; frame < 60; ++frame) {
      engine.Step();
      lowest = std::min(lowest, ball.transform().position().y);
    }
    EXPECT_GT(lowest, kBeltTop) << "the ball went into the belt";
    EXPECT_GT(ball.transform().position().y, kBeltTop) << "the ball fell through the belt";
  }
}

INSTANTIATE_TEST_SUITE_P(Throws, FastBall,
                         ::testing::Values(ThrowCase{"AtBelt10", 10, false}, ThrowCase{"AtBelt20", 20, false},
                                           ThrowCase{"AtProp10", 10, true}, ThrowCase{"AtProp20", 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine

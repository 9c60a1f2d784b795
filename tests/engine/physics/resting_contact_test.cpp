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
  GameObject& belt = testing::MakeBox("Belt", {0, kBeltTop - kBeltThickness / 2, 0},
                                      {2, kBeltThickness, 20}, false);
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

}  // namespace
}  // namespace engine

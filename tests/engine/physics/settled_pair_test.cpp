// Bodies asleep on a static collider have their narrow phase skipped once it stops changing the
// contact. The simulation must stay the same to the bit: the same scene is played with the skip
// on and off, and every pose of every step is compared.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "physics_test_util.h"

namespace engine {
namespace {

struct Pose {
  Vector3 position;
  Quaternion rotation;
  bool operator==(const Pose& o) const {
    return position.x == o.position.x && position.y == o.position.y && position.z == o.position.z &&
           rotation.x == o.rotation.x && rotation.y == o.rotation.y && rotation.z == o.rotation.z &&
           rotation.w == o.rotation.w;
  }
};

struct Recording {
  std::vector<std::vector<Pose>> poses;  // per step, per body
  std::vector<std::string> contacts;     // a crate's contact callbacks, in order
  // Per step: the pairs in contact, and the crate's callbacks so far.
  std::vector<std::pair<int, size_t>> touching;
  int mostSettled = 0;
};

// Crates and a lying capsule drop onto a floor and fall asleep; later a ball knocks into them, a
// crate is teleported onto the heap and the floor itself is moved.
Recording Play(bool skipSettled) {
  Engine engine;
  PhysicsWorld& world = engine.Module<PhysicsWorld>();
  world.SetSkipsSettledPairs(skipSettled);
  GameObject& floor = testing::MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 4; ++i)
    bodies.push_back(&testing::MakeBox("Crate" + std::to_string(i), {i * 0.35f - 0.5f, 0.3f + i * 0.2f, 0},
                                       {0.2f, 0.2f, 0.2f}, true));
  GameObject& bottle = GameObject::Create("Bottle");
  bottle.transform().SetPosition({0.2f, 0.6f, 0.5f});
  bottle.transform().SetEulerAngles({0, 0, 80});
  auto& capsule = bottle.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.035f);
  capsule.SetHeight(0.24f);
  bottle.AddComponent<Rigidbody>();
  bodies.push_back(&bottle);
  auto& recorder = bodies[1]->AddComponent<testing::ContactRecorder>();

  Recording run;
  for (int step = 0; step < 900; ++step) {
    if (step == 300) {
      GameObject& ball = testing::MakeBox("Ball", {-2, 0.1f, 0}, {0.1f, 0.1f, 0.1f}, true);
      ball.GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
      bodies.push_back(&ball);
    }
    if (step == 450) bodies[3]->transform().SetPosition({0.3f, 0.8f, 0.1f});
    if (step == 700) floor.transform().SetPosition({0.03f, -0.56f, 0});
    if (step == 800) {
      for (GameObject* o : bodies) o->GetComponent<Rigidbody>()->WakeUp();
    }
    engine.Step();
    run.mostSettled = std::max(run.mostSettled, world.settledPairCount());
    run.touching.emplace_back(world.touchingPairCount(), recorder.events.size());
    std::vector<Pose> poses;
    for (GameObject* o : bodies) poses.push_back({o->transform().position(), o->transform().rotation()});
    run.poses.push_back(std::move(poses));
  }
  run.contacts = recorder.events;
  return run;
}

TEST(SettledPairs, SkippingSettledPairsChangesNothingInTheSimulation) {
  Recording every = Play(false);
  Recording skipped = Play(true);
  EXPECT_EQ(every.mostSettled, 0);
  EXPECT_GT(skipped.mostSettled, 0) << "the sleeping crates never settled: the test shows nothing";
  ASSERT_EQ(every.poses.size(), skipped.poses.size());
  for (size_t step = 0; step < every.poses.size(); ++step)
    ASSERT_TRUE(every.poses[step] == skipped.poses[step]) << "poses part at step " << step;
  EXPECT_EQ(every.contacts, skipped.contacts);
  EXPECT_EQ(every.touching, skipped.touching);
}

}  // namespace
}  // namespace engine

/*
 * Runs small scenes through the engine and checks what rays hit, which contact callbacks arrive
 * and where bodies end up. A typical test builds its boxes, lets the engine step or run for some
 * game time, then reads transforms, recorded events or ray hits. Many rays are cast right after a
 * change with no step between, so queries must pick up scene changes by themselves. Recorder
 * components collect callbacks as text, which lets both their order and their number be checked.
 * The later fixture turns to scale changes, reparenting and bodies with several colliders.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "physics_test_util.h"

namespace engine {
namespace {

using testing::ContactRecorder;
using testing::MakeBox;

// GoogleTest builds a new fixture for every test, so each one starts with its own engine and
// nothing left from the one before.
class PhysicsWorldTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(PhysicsWorldTest, RayHitsTheNearestColliderAndMissesBeyondMaxDistance) {
  // The fourth argument gives the box a Rigidbody and the fifth makes its collider a trigger; the
  // rigidbody checks on Far and Near below rely on the fourth.
  MakeBox("Near", {0, 0, 5}, {1, 1, 1}, false);
  MakeBox("Far", {0, 0, 10}, {1, 1, 1}, true);
  MakeBox("Trigger", {0, 0, 3}, {1, 1, 1}, false, true);
  Ray ray({0, 0, 0}, {0, 0, 1});

  struct Case {
    float maxDistance;
    bool hitTriggers;
    const char* expected;  // null: no hit
    float distance;
  };
  // Boxes are 1 deep, so their front faces lie half a unit before their centres: Trigger at 2.5,
  // Near at 4.5. A limit of 4 without triggers stops short of Near, 2 stops short of Trigger, and
  // 4.6 just reaches Near.
  const Case cases[] = {
      {20, true, "Trigger", 2.5f}, {20, false, "Near", 4.5f},   {4, false, nullptr, 0},
      {2, true, nullptr, 0},       {4.6f, false, "Near", 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "maxDistance " << c.maxDistance << " triggers " << c.hitTriggers);
    RaycastHit hit;
    bool found = Physics::Raycast(ray, c.maxDistance, hit, c.hitTriggers);
    ASSERT_EQ(found, c.expected != nullptr);
    // A miss leaves no object to look at, so the checks through hit.gameObject must not run.
    if (!found) continue;
    EXPECT_EQ(hit.gameObject->name, c.expected);
    EXPECT_EQ(hit.transform, &hit.gameObject->transform());
    EXPECT_NEAR(hit.distance, c.distance, 0.01f);
    EXPECT_NEAR(hit.point.z, c.distance, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
  }

  std::vector<RaycastHit> all = Physics::RaycastAll(ray, 20, true);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject->name, "Trigger");
  EXPECT_EQ(all[1].gameObject->name, "Near");
  EXPECT_EQ(all[2].gameObject->name, "Far");
  EXPECT_EQ(all[2].rigidbody, all[2].gameObject->GetComponent<Rigidbody>());
  EXPECT_EQ(all[1].rigidbody, nullptr);
}

TEST_F(PhysicsWorldTest, RaysOneAfterAnotherSeeEveryMoveBetweenThem) {
  GameObject& target = MakeBox("Target", {0, 0, 5}, {1, 1, 1}, true);
  GameObject& parent = GameObject::Create("Parent");
  GameObject& child = MakeBox("Child", {3, 0, 5}, {1, 1, 1}, false);
  child.transform().SetParent(&parent.transform());
  // Gives the name of the nearest solid collider along +z within 20 units, or an empty string for
  // a miss.
  auto nameHitFrom = [](Vector3 origin) -> std::string {
    RaycastHit hit;
    return Physics::Raycast(Ray(origin, {0, 0, 1}), 20, hit, false) ? hit.gameObject->name : "";
  };
  EXPECT_EQ(nameHitFrom({0, 0, 0}), "Target");
  EXPECT_EQ(nameHitFrom({0, 0, 0}), "Target");  // nothing moved: the same world answers
  target.transform().SetPosition({0, 4, 5});    // a teleport between two rays, no step between
  EXPECT_EQ(nameHitFrom({0, 0, 0}), "");
  EXPECT_EQ(nameHitFrom({0, 4, 0}), "Target");
  EXPECT_EQ(nameHitFrom({3, 0, 0}), "Child");
  parent.transform().SetPosition({-3, 0, 0});  // a parent's move carries the static child along
  EXPECT_EQ(nameHitFrom({3, 0, 0}), "");
  // Child now stands at x = 0, and Target, up at y = 4, is out of this ray's way.
  EXPECT_EQ(nameHitFrom({0, 0, 0}), "Child");
  engine.RunFrames(30);  // the target falls half a second
  // The box reaches only half a unit above its centre, so after this fall the old ray passes over
  // it.
  EXPECT_EQ(nameHitFrom({0, 4, 0}), "");
  EXPECT_EQ(nameHitFrom({0, target.transform().position().y, 0}), "Target");
}

TEST_F(PhysicsWorldTest, RaysHitEveryShapeKindAtItsSurface) {
  GameObject& sphere = GameObject::Create("Sphere");
  sphere.transform().SetPosition({0, 0, 10});
  sphere.AddComponent<SphereCollider>().SetRadius(1);
  GameObject& capsule = GameObject::Create("Capsule");
  capsule.transform().SetPosition({5, 0, 10});
  auto& cap = capsule.AddComponent<CapsuleCollider>();
  cap.SetRadius(0.5f);
  cap.SetHeight(3);
  cap.SetDirection(2);  // lies along z: its near cap is 1.5 in front of its centre
  GameObject& mesh = GameObject::Create("Mesh");
  mesh.transform().SetPosition({10, 0, 10});
  // The triangle lies flat at the object's own z = 0, and the ray's point, x = 10 and y = 0, is
  // inside it, so the hit is at 10.
  mesh.AddComponent<MeshCollider>().SetMesh({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {0, 1, 2});
  GameObject& scaled = MakeBox("Scaled", {15, 0, 10}, {1, 1, 1}, false);
  scaled.transform().SetLocalScale({4, 4, 4});

  struct Case {
    float x;
    const char* name;
    float distance;
  };
  // Sphere: 10 - 1 = 9. Capsule: 10 - 3 / 2 = 8.5, its height counting the round ends. Scaled: the
  // unit box becomes 4 deep, so 10 - 2 = 8.
  for (const Case& c :
       {Case{0, "Sphere", 9}, Case{5, "Capsule", 8.5f}, Case{10, "Mesh", 10}, Case{15, "Scaled", 8}}) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({c.x, 0, 0}, {0, 0, 1}), 100, hit));
    EXPECT_EQ(hit.gameObject->name, c.name);
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
  }
}

TEST_F(PhysicsWorldTest, TriggerEnterFiresOncePerContactBeginAndExitOncePerEnd) {
  GameObject& gate = MakeBox("Gate", {0, 0, 0}, {4, 0.5f, 4}, false, true);
  GameObject& box = MakeBox("Falling", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, true);
  auto& gateLog = gate.AddComponent<ContactRecorder>();
  auto& boxLog = box.AddComponent<ContactRecorder>();

  engine.RunGameSeconds(2.0);  // falls through the gate and well below it

  EXPECT_LT(box.transform().position().y, -2.0f);
  EXPECT_EQ(gateLog.events, (std::vector<std::string>{"TriggerEnter Falling", "TriggerExit Falling"}));
  EXPECT_EQ(boxLog.events, (std::vector<std::string>{"TriggerEnter Gate", "TriggerExit Gate"}));
  EXPECT_EQ(gateLog.collisionEnters, 0);
}

TEST_F(PhysicsWorldTest, CollisionEnterReachesBothObjectsAndRestingSendsNoExit) {
  GameObject& floor = MakeBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, false);
  GameObject& box = MakeBox("Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
  auto& floorLog = floor.AddComponent<ContactRecorder>();
  auto& boxLog = box.AddComponent<ContactRecorder>();

  engine.RunGameSeconds(3.0);

  EXPECT_EQ(floorLog.events, std::vector<std::string>{"CollisionEnter Crate"});
  EXPECT_EQ(boxLog.events, std::vector<std::string>{"CollisionEnter Floor"});
  EXPECT_EQ(boxLog.lastCollision, "Floor");
  EXPECT_GT(boxLog.lastContacts, 0);
  // The floor's top is at -0.5 + 0.5 = 0, and the crate's half height is 0.25.
  EXPECT_NEAR(box.transform().position().y, 0.25f, 0.03f);  // resting on the floor
  EXPECT_EQ(PhysicsWorld::Current()->touchingPairCount(), 1);

  // Other objects coming and going rebuild the Bullet side; the resting contact goes on.
  GameObject& other = MakeBox("Other", {5, 5, 5}, {1, 1, 1}, true);
  long long rebuilds = PhysicsWorld::Current()->rebuildCount();
  for (int i = 0; i < 10; ++i) {
    // Starts with off, because Other is active: every one of the ten calls then changes something.
    // The loop is too short for Other to fall from y = 5 to the floor, which could add events to
    // floorLog.
    other.SetActive(i % 2 == 1);
    engine.Step();
  }
  EXPECT_GE(PhysicsWorld::Current()->rebuildCount(), rebuilds + 5);  // frames without a fixed step coalesce
  EXPECT_EQ(floorLog.events, std::vector<std::string>{"CollisionEnter Crate"});
  EXPECT_EQ(boxLog.events, std::vector<std::string>{"CollisionEnter Floor"});
}

TEST_F(PhysicsWorldTest, ConstraintsHoldTheirAxesUnderGravity) {
  struct Case {
    RigidbodyConstraints constraints;
    bool falls;
  };
  const Case cases[] = {
      {RigidbodyConstraints::FreezeAll, false},
      {RigidbodyConstraints::FreezePosition, false},
      {RigidbodyConstraints::FreezePositionY, false},
      {RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation, true},
      {RigidbodyConstraints::None, true},
  };
  std::vector<GameObject*> objects;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Three units apart, boxes 1 wide cannot touch, so only gravity and constraints act on them.
    GameObject& o = MakeBox("Body" + std::to_string(i), {3.0f * i, 5, 0}, {1, 1, 1}, true);
    o.GetComponent<Rigidbody>()->SetConstraints(cases[i].constraints);
    objects.push_back(&o);
  }
  engine.RunGameSeconds(1.0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(objects[i]->name);
    float y = objects[i]->transform().position().y;
    if (cases[i].falls) {
      EXPECT_LT(y, 1.0f);
    } else {
      EXPECT_FLOAT_EQ(y, 5.0f);
    }
    EXPECT_FLOAT_EQ(objects[i]->transform().position().x, 3.0f * i);
  }
  // A frozen body keeps no velocity on its frozen axes, even when given one.
  Rigidbody& frozen = *objects[0]->GetComponent<Rigidbody>();
  frozen.SetVelocity({1, 2, 3});
  // The frozen parts are dropped as the velocity is set: no step has run yet.
  EXPECT_EQ(frozen.velocity(), Vector3{});
  engine.RunGameSeconds(0.5);
  EXPECT_FLOAT_EQ(objects[0]->transform().position().y, 5.0f);

  // Clearing the constraints lets it fall, as a spawned prop does.
  frozen.SetConstraints(RigidbodyConstraints::None);
  engine.RunGameSeconds(0.5);
  EXPECT_LT(objects[0]->transform().position().y, 4.0f);
}

// Holds rigid bodies that touch it, one entry per contact, as a belt does.
class BodyList : public Component {
 public:
  // Handles and not plain pointers, since a body can be destroyed while it is still listed.
  std::vector<Handle<Rigidbody>> bodies;
  int pushed = 0;
  void OnCollisionEnter(Collision& c) override {
    if (c.rigidbody) bodies.emplace_back(c.rigidbody);
  }
  void OnCollisionExit(Collision& c) override {
    // Takes out one entry per exit, matching the one added per enter. The loop has to stop at
    // erase, which invalidates the iterator.
    for (auto it = bodies.begin(); it != bodies.end(); ++it) {
      if (it->get() == c.rigidbody) {
        bodies.erase(it);
        break;
      }
    }
  }
  void FixedUpdate() override {
    for (Handle<Rigidbody>& h : bodies) {
      if (Rigidbody* rb = h.get()) {
        // Only y is kept, so gravity still works while the belt sets the speed along x and z.
        rb->SetVelocity({1, rb->velocity().y, 0});
        ++pushed;
      }
    }
  }
};

TEST_F(PhysicsWorldTest, DestroyedBodyInAHandleListReadsEmptyAndIsSkipped) {
  GameObject& belt = MakeBox("Belt", {0, -0.5f, 0}, {20, 1, 4}, false);
  auto& list = belt.AddComponent<BodyList>();
  GameObject& a = MakeBox("A", {0, 0.3f, 0}, {0.5f, 0.5f, 0.5f}, true);
  GameObject& b = MakeBox("B", {-3, 0.3f, 0}, {0.5f, 0.5f, 0.5f}, true);
  engine.RunGameSeconds(0.5);
  ASSERT_EQ(list.bodies.size(), 2u);

  Destroy(&a);
  engine.Step();
  // The destroyed body's contact cannot report an exit towards a collider that is gone; its
  // entry stays and reads as empty.
  ASSERT_EQ(list.bodies.size(), 2u);
  int empty = 0;
  for (auto& h : list.bodies) empty += h ? 0 : 1;
  EXPECT_EQ(empty, 1);

  float before = b.transform().position().x;
  engine.RunGameSeconds(1.0);
  // At 1 unit a second the body should travel about 1; 0.8 leaves some slack.
  EXPECT_GT(b.transform().position().x, before + 0.8f);  // the live body is still carried
}

TEST(PhysicsWorldLeaving, InactiveObjectOrDisabledColliderMakesNoContactsAndIsNotHit) {
  struct Case {
    const char* name;
    bool deactivateObject;
  };
  for (const Case& c : {Case{"inactive object", true}, Case{"disabled collider", false}}) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so objects and events of one case cannot reach the next. With the
    // fixture, a second engine would be alive beside this one.
    Engine e;
    GameObject& gate = MakeBox("Gate", {0, 0, 0}, {4, 0.5f, 4}, false, true);
    auto& gateLog = gate.AddComponent<ContactRecorder>();
    GameObject& box = MakeBox("Falling", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, true);
    if (c.deactivateObject) {
      gate.SetActive(false);
    } else {
      gate.GetComponent<BoxCollider>()->SetEnabled(false);
    }
    RaycastHit hit;
    // No frame has run yet, so the change must already count when the ray is cast.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, 1}), 100, hit));
    e.RunGameSeconds(1.5);
    EXPECT_TRUE(gateLog.events.empty());
    // The box did pass through the gate's place, so the empty log is not for want of an overlap.
    EXPECT_LT(box.transform().position().y, -1.0f);

    // Back in the world, it is hit again.
    if (c.deactivateObject) {
      gate.SetActive(true);
    } else {
      gate.GetComponent<BoxCollider>()->SetEnabled(true);
    }
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, 1}), 100, hit));
    EXPECT_EQ(hit.gameObject, &gate);
  }
}

TEST_F(PhysicsWorldTest, LeavingTheWorldEndsContactsOnceAndComingBackBeginsThemAgain) {
  GameObject& floor = MakeBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, false);
  auto& floorLog = floor.AddComponent<ContactRecorder>();
  GameObject& crate = MakeBox("Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, true);
  auto& crateLog = crate.AddComponent<ContactRecorder>();
  engine.RunGameSeconds(0.5);
  ASSERT_EQ(floorLog.events, std::vector<std::string>{"CollisionEnter Crate"});

  // Switching the crate's collider off ends the contact: both sides hear it once (the crate's
  // object is still active).
  crate.GetComponent<BoxCollider>()->SetEnabled(false);
  // Without its collider the crate would fall through the floor. Frozen, it waits in place, so
  // enabling the collider again brings it straight back into contact.
  crate.GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
  engine.RunGameSeconds(0.5);
  EXPECT_EQ(floorLog.events, (std::vector<std::string>{"CollisionEnter Crate", "CollisionExit Crate"}));
  EXPECT_EQ(crateLog.events, (std::vector<std::string>{"CollisionEnter Floor", "CollisionExit Floor"}));

  crate.GetComponent<BoxCollider>()->SetEnabled(true);
  crate.GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::None);
  engine.RunGameSeconds(0.5);
  EXPECT_EQ(floorLog.collisionEnters, 2);
  EXPECT_EQ(floorLog.collisionExits, 1);

  // Deactivating the object: only the floor, still active, hears the end.
  crate.SetActive(false);
  engine.RunGameSeconds(0.5);
  EXPECT_EQ(floorLog.collisionExits, 2);
  EXPECT_EQ(crateLog.collisionExits, 1);
  EXPECT_EQ(PhysicsWorld::Current()->touchingPairCount(), 0);
}

TEST_F(PhysicsWorldTest, MovingAKinematicBodysTransformMovesIt) {
  GameObject& mover = MakeBox("Mover", {0, 0, 5}, {1, 1, 1}, true);
  mover.GetComponent<Rigidbody>()->SetIsKinematic(true);
  engine.RunFrames(3);
  EXPECT_FLOAT_EQ(mover.transform().position().y, 0.0f);  // kinematic bodies do not fall

  mover.transform().SetPosition({10, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({10, 0, 0}, {0, 0, 1}), 100, hit));  // before any step
  EXPECT_EQ(hit.gameObject, &mover);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, hit));

  // A parent's move carries it too.
  GameObject& holder = GameObject::Create("Holder");
  mover.transform().SetParent(&holder.transform());
  // Holder was at the origin when Mover joined it, so raising it by 20 takes Mover from {10, 0, 5}
  // to {10, 20, 5}.
  holder.transform().SetPosition({0, 20, 0});
  engine.Step();
  ASSERT_TRUE(Physics::Raycast(Ray({10, 20, 0}, {0, 0, 1}), 100, hit));
  EXPECT_EQ(hit.gameObject, &mover);
}

TEST_F(PhysicsWorldTest, KinematicTriggerTouchesStaticColliders) {
  GameObject& wall = MakeBox("Wall", {5, 0, 0}, {1, 4, 4}, false);
  auto& wallLog = wall.AddComponent<ContactRecorder>();
  GameObject& ball = MakeBox("Ball", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true, true);
  ball.GetComponent<Rigidbody>()->SetIsKinematic(true);
  auto& ballLog = ball.AddComponent<ContactRecorder>();
  // Sixty moves of 0.2 carry the ball from x = 0 to 12. It overlaps the wall from about 4.25 to
  // 5.75, some seven frames, so no single move can jump over it.
  for (int i = 0; i < 60; ++i) {
    ball.transform().Translate({0.2f, 0, 0}, Space::World);
    engine.Step();
  }
  EXPECT_EQ(ballLog.events, (std::vector<std::string>{"TriggerEnter Wall", "TriggerExit Wall"}));
  EXPECT_EQ(wallLog.events, (std::vector<std::string>{"TriggerEnter Ball", "TriggerExit Ball"}));
}

// The boxes overlap from the start, the wall reaching to x = 1 and the other box beginning at x =
// 0, yet no event is sent. A kinematic trigger does report a static collider, as the test above
// shows.
TEST_F(PhysicsWorldTest, KinematicSolidBodyMakesNoCollisionWithStaticColliders) {
  GameObject& wall = MakeBox("Wall", {0, 0, 0}, {2, 2, 2}, false);
  auto& wallLog = wall.AddComponent<ContactRecorder>();
  GameObject& k = MakeBox("Kinematic", {0.5f, 0, 0}, {1, 1, 1}, true);
  k.GetComponent<Rigidbody>()->SetIsKinematic(true);
  engine.RunGameSeconds(0.5);
  EXPECT_TRUE(wallLog.events.empty());
}

TEST_F(PhysicsWorldTest, DynamicBodyWritesItsPoseAndFollowsTeleports) {
  GameObject& box = MakeBox("Box", {0, 10, 0}, {1, 1, 1}, true);
  engine.RunGameSeconds(0.5);
  float y = box.transform().position().y;
  EXPECT_LT(y, 9.0f);
  Rigidbody& rb = *box.GetComponent<Rigidbody>();
  EXPECT_NEAR(rb.position().y, y, 1e-4f);
  EXPECT_LT(rb.velocity().y, -4.0f);

  box.transform().SetPosition({50, 10, 0});  // game code moves it
  engine.Step();
  EXPECT_NEAR(box.transform().position().x, 50.0f, 1e-3f);
  // One frame's fall from y = 10 is far less than half a unit, so a lower value would mean the old
  // pose had won over the teleport.
  EXPECT_GT(box.transform().position().y, 9.5f);

  rb.SetUseGravity(false);
  // Replaces the whole velocity, so the speed gained while falling is gone as well.
  rb.SetVelocity({0, 0, 2});
  engine.RunGameSeconds(1.0);
  EXPECT_NEAR(box.transform().position().z, 2.0f, 0.05f);
}

TEST_F(PhysicsWorldTest, ForceModesChangeVelocityAsDocumented) {
  GameObject& o = MakeBox("Box", {0, 0, 0}, {1, 1, 1}, true);
  Rigidbody& rb = *o.GetComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetMass(2);
  engine.Step();
  rb.AddForce({4, 0, 0}, ForceMode::Impulse);
  // An impulse is divided by mass, 4 / 2 = 2, and shows at once without a step.
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
  rb.AddForce({1, 0, 0}, ForceMode::VelocityChange);
  // A velocity change ignores mass: 2 + 1 = 3.
  EXPECT_NEAR(rb.velocity().x, 3.0f, 1e-4f);
  rb.SetVelocity({});
  double before = engine.time().fixedTime;
  rb.AddForce({0, 0, 100}, ForceMode::Force);  // 100 N on 2 kg for one fixed step
  // A frame may pass without a fixed step, so this waits for fixedTime to advance. The force then
  // adds 100 / 2 * 0.02 = 1.
  engine.RunUntil([&] { return engine.time().fixedTime > before; }, 10);
  EXPECT_NEAR(rb.velocity().z, 50.0f * 0.02f, 1e-3f);
}

TEST_F(PhysicsWorldTest, BadSettingsAreRefusedWithALogError) {
  LogCapture capture;
  GameObject& o = MakeBox("Box", {0, 0, 0}, {1, 1, 1}, true);
  Rigidbody& rb = *o.GetComponent<Rigidbody>();
  rb.SetMass(-1);
  EXPECT_FLOAT_EQ(rb.mass(), 1.0f);
  EXPECT_TRUE(capture.Contains("Rigidbody mass must be 0 or more on Box", LogLevel::Error));
  o.GetComponent<BoxCollider>()->SetSize({-1, 1, 1});
  // One negative part refuses the whole vector, so no part of it is taken over.
  EXPECT_EQ(o.GetComponent<BoxCollider>()->size(), (Vector3{1, 1, 1}));
  EXPECT_TRUE(capture.Contains("BoxCollider size must not be negative on Box", LogLevel::Error));
}

TEST_F(PhysicsWorldTest, ChildCollidersFormOneBodyAndReportToBothObjects) {
  GameObject& prop = GameObject::Create("Prop");
  prop.transform().SetPosition({0, 2, 0});
  prop.AddComponent<Rigidbody>();
  auto& propLog = prop.AddComponent<ContactRecorder>();
  GameObject& part = GameObject::Create("Part", &prop.transform());
  // The part stands at {1, 2, 0} in the world, where the ray below looks for it. The body's own
  // object has no collider.
  part.transform().SetLocalPosition({1, 0, 0});
  part.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
  auto& partLog = part.AddComponent<ContactRecorder>();
  GameObject& floor = MakeBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, false);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({1, 2, -5}, {0, 0, 1}), 100, hit));
  EXPECT_EQ(hit.gameObject, &part);
  EXPECT_EQ(hit.rigidbody, prop.GetComponent<Rigidbody>());
  EXPECT_EQ(part.GetComponent<BoxCollider>()->attachedRigidbody(), prop.GetComponent<Rigidbody>());

  engine.RunGameSeconds(2.0);
  EXPECT_LT(prop.transform().position().y, 1.0f);  // the child's box carries the body down
  EXPECT_EQ(propLog.events, std::vector<std::string>{"CollisionEnter Floor"});
  EXPECT_EQ(partLog.events, std::vector<std::string>{"CollisionEnter Floor"});
  (void)floor;
}

// Reacts to its first trigger contact by tearing things down, as a ball that smashes a prop does.
class Smasher : public Component {
 public:
  void OnTriggerEnter(Collider& other) override {
    other.gameObject().SetActive(false);
    // Runs while other contacts of the same step still wait for delivery; with the collider off
    // they never begin.
    GetComponent<Collider>()->SetEnabled(false);
    // Destruction is put off to the end of the frame, so the running callback does not lose its
    // own object.
    Destroy(&gameObject());
    GameObject& spawned = MakeBox("Spawned", {0, 0, 0}, {1, 1, 1}, true);  // added mid-delivery
    spawned.GetComponent<Rigidbody>()->SetIsKinematic(true);
  }
};

TEST_F(PhysicsWorldTest, CallbacksMayDeactivateDisableDestroyAndCreate) {
  std::vector<GameObject*> props;
  for (int i = 0; i < 3; ++i) {
    GameObject& prop = MakeBox("Prop" + std::to_string(i), {0, 0, 0}, {1, 1, 1}, true);
    // Kinematic props stay where they are, so all three overlap the ball in the same step.
    prop.GetComponent<Rigidbody>()->SetIsKinematic(true);
    prop.AddComponent<ContactRecorder>();
    props.push_back(&prop);
  }
  GameObject& ball = MakeBox("Ball", {0, 0, 0}, {0.3f, 0.3f, 0.3f}, true, true);
  ball.GetComponent<Rigidbody>()->SetUseGravity(false);
  ball.AddComponent<Smasher>();
  // The ball is destroyed during the run, so it can be asked about afterwards only through a
  // handle.
  Handle<GameObject> ballHandle(ball);
  engine.RunFrames(10);

  // The ball touched all three props in one step; its first callback switched its collider off,
  // so the other two contacts never began (and end with no exit).
  EXPECT_FALSE(ballHandle);
  int struck = 0;
  // The struck prop is only inactive, not destroyed, so its pointer and its log still work.
  for (GameObject* p : props) {
    auto* log = p->GetComponent<ContactRecorder>();
    if (!p->activeSelf()) {
      ++struck;
      EXPECT_EQ(log->events, std::vector<std::string>{"TriggerEnter Ball"});
    } else {
      EXPECT_TRUE(log->events.empty()) << p->name;
    }
  }
  EXPECT_EQ(struck, 1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -5}, {0, 0, 1}), 100, hit));
  EXPECT_NE(hit.gameObject->name, "Ball");
}

TEST_F(PhysicsWorldTest, BoundsFollowPoseAndScale) {
  GameObject& o = MakeBox("Box", {1, 2, 3}, {1, 2, 1}, false);
  o.transform().SetLocalScale({2, 1, 1});
  // Extents are half sizes after scaling: x is 1 * 2 / 2 = 1, y is 2 / 2 = 1, z is 1 / 2 = 0.5.
  Bounds b = o.GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.center.x, 1, 1e-4f);
  EXPECT_NEAR(b.extents.x, 1, 1e-4f);
  EXPECT_NEAR(b.extents.y, 1, 1e-4f);
  EXPECT_NEAR(b.extents.z, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using testing::ContactRecorder;
using testing::MakeBox;

class PhysicsSceneChangesTest : public ::testing::Test {
 protected:
  Engine engine;
  // With an object given, the first thing hit must be that object; with null, the ray must hit
  // nothing at all within 100 units.
  static bool HitAt(Vector3 origin, GameObject* expected) {
    RaycastHit hit;
    bool found = Physics::Raycast(Ray(origin, {0, 0, 1}), 100, hit);
    return expected ? found && hit.gameObject == expected : !found;
  }
};

TEST_F(PhysicsSceneChangesTest, ScaleAndChildMovesReshapeTheBody) {
  GameObject& box = MakeBox("Box", {0, 0, 10}, {1, 1, 1}, false);
  // The box reaches to x = 0.5 at first and, scaled by 3, to 1.5, so 0.9 tells the two apart.
  EXPECT_TRUE(HitAt({0.9f, 0, 0}, nullptr));
  box.transform().SetLocalScale({3, 1, 1});
  EXPECT_TRUE(HitAt({0.9f, 0, 0}, &box));

  GameObject& prop = GameObject::Create("Prop");
  prop.transform().SetPosition({20, 0, 10});
  prop.AddComponent<Rigidbody>().SetIsKinematic(true);
  GameObject& part = MakeBox("Part", {20, 0, 10}, {1, 1, 1}, false);
  part.transform().SetParent(&prop.transform());
  EXPECT_TRUE(HitAt({20, 0, 0}, &part));
  part.transform().SetLocalPosition({0, 5, 0});  // moves inside its body
  EXPECT_TRUE(HitAt({20, 5, 0}, &part));
  EXPECT_TRUE(HitAt({20, 0, 0}, nullptr));
}

TEST_F(PhysicsSceneChangesTest, ReparentingMovesAColliderToAnotherBody) {
  GameObject& body = GameObject::Create("Body");
  body.transform().SetPosition({0, 10, 0});
  body.AddComponent<Rigidbody>().SetUseGravity(false);
  GameObject& lid = MakeBox("Lid", {0, 10, 0}, {1, 1, 1}, false);  // static for now
  engine.RunGameSeconds(0.1);
  EXPECT_EQ(lid.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);

  lid.transform().SetParent(&body.transform());
  // Only the body gets a velocity; the lid reaches z = 3 after a second because it is carried
  // along as a child.
  body.GetComponent<Rigidbody>()->SetVelocity({0, 0, 3});
  engine.RunGameSeconds(1.0);
  EXPECT_NEAR(lid.transform().position().z, 3.0f, 0.1f);
  EXPECT_TRUE(HitAt({0, 10, -5}, &lid));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 10, -5}, {0, 0, 1}), 100, hit));
  EXPECT_EQ(hit.rigidbody, body.GetComponent<Rigidbody>());
}

TEST_F(PhysicsSceneChangesTest, ShardUnderAPropFollowsItUntilReleased) {
  GameObject& prop = MakeBox("Glass", {0, 5, 0}, {1, 1, 1}, true);
  prop.GetComponent<Rigidbody>()->SetIsKinematic(true);
  // Unlike a plain child collider, the shard has a Rigidbody of its own, so it is a separate body
  // even under Glass.
  GameObject& shard = MakeBox("Shard", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
  shard.transform().SetParent(&prop.transform());
  shard.transform().SetLocalPosition({2, 0, 0});
  Rigidbody& shardBody = *shard.GetComponent<Rigidbody>();
  shardBody.SetIsKinematic(true);
  engine.RunGameSeconds(0.5);
  EXPECT_NEAR(shard.transform().position().y, 5.0f, 1e-4f);

  prop.transform().SetPosition({10, 5, 0});
  engine.Step();
  // Glass at x = 10 plus the shard's local 2 gives 12.
  EXPECT_TRUE(HitAt({12, 5, -5}, &shard));

  shardBody.SetIsKinematic(false);  // the smash lets it fall on its own
  engine.RunGameSeconds(1.0);
  // The shard is still a child of Glass, but once it is no longer kinematic it falls while its
  // parent stays.
  EXPECT_LT(shard.transform().position().y, 2.0f);
  EXPECT_NEAR(prop.transform().position().y, 5.0f, 1e-4f);
}

TEST_F(PhysicsSceneChangesTest, BodyWithDetectCollisionsOffTouchesNothing) {
  GameObject& floor = MakeBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, false);
  auto& floorLog = floor.AddComponent<ContactRecorder>();
  GameObject& ghost = MakeBox("Ghost", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
  ghost.GetComponent<Rigidbody>()->SetDetectCollisions(false);
  // Rays miss the body too, not only contacts.
  EXPECT_TRUE(HitAt({0, 1, -5}, nullptr));
  engine.RunGameSeconds(1.5);
  EXPECT_TRUE(floorLog.events.empty());
  EXPECT_LT(ghost.transform().position().y, -1.0f);  // fell through
}

TEST_F(PhysicsSceneChangesTest, TriggerOnAMovingBodyReportsToTheBodysObjectToo) {
  GameObject& ball = GameObject::Create("Ball");
  ball.transform().SetPosition({0, 3, 0});
  ball.AddComponent<Rigidbody>();
  ball.AddComponent<SphereCollider>().SetRadius(0.2f);
  auto& ballLog = ball.AddComponent<ContactRecorder>();
  GameObject& volume = GameObject::Create("Volume", &ball.transform());
  // The ball's body has two colliders: its own solid sphere of radius 0.2 and this trigger of 0.5.
  // The prop's top is at 0.5, so the trigger touches when the centre is at 1.0 and the solid
  // sphere at 0.7, which fixes the order of events.
  auto& sensor = volume.AddComponent<SphereCollider>();
  sensor.SetRadius(0.5f);
  sensor.SetIsTrigger(true);
  auto& volumeLog = volume.AddComponent<ContactRecorder>();
  GameObject& prop = MakeBox("Prop", {0, 0, 0}, {1, 1, 1}, false);
  auto& propLog = prop.AddComponent<ContactRecorder>();

  engine.RunGameSeconds(2.0);
  // The sensor touched the prop first, then the ball's own sphere landed on it.
  ASSERT_FALSE(volumeLog.events.empty());
  EXPECT_EQ(volumeLog.events.front(), "TriggerEnter Prop");
  ASSERT_GE(ballLog.events.size(), 2u);
  // The sensor sits on Volume, yet the ball hears its trigger as well, because the ball's object
  // holds the body.
  EXPECT_EQ(ballLog.events[0], "TriggerEnter Prop");
  EXPECT_EQ(ballLog.events[1], "CollisionEnter Prop");
  // The prop is told of the collider's own object, Volume, and not of the body's.
  EXPECT_EQ(propLog.events[0], "TriggerEnter Volume");
  EXPECT_EQ(propLog.events[1], "CollisionEnter Ball");
  EXPECT_NEAR(ball.transform().position().y, 0.7f, 0.05f);
}

}  // namespace
}  // namespace engine

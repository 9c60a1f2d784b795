#include "engine/physics/physics_world.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Contact points Bullet adds around the first one each step by tilting the shapes slightly. Props
// slide several millimetres a step on the belt, which breaks every old point; a capsule lying on
// its side then kept one point a step, see-sawed about it and dug into the belt.
constexpr int kPerturbationIterations = 3;
constexpr int kPerturbBelowPoints = 5;  // more than a manifold holds: every step

}  // namespace

PhysicsWorld::Impl::Impl() {
  config.setConvexConvexMultipointIterations(kPerturbationIterations, kPerturbBelowPoints);
  world.getPairCache()->setOverlapFilterCallback(&filter);
}

void PhysicsWorld::Impl::Teardown() {
  dispatcher.resting.Forget();
  for (auto& e : entries) {
    if (e->body) {
      world.removeRigidBody(e->body);
    } else if (e->object) {
      world.removeCollisionObject(e->object.get());
    }
    if (e->isRigid && e->rigidbody) e->rigidbody->body_ = nullptr;
  }
  entries.clear();
  rigidByDepth.clear();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : impl_->colliders) c->world_ = nullptr;
  for (Rigidbody* b : impl_->bodies) {
    b->world_ = nullptr;
    b->body_ = nullptr;
  }
  impl_->Teardown();
}

PhysicsWorld* PhysicsWorld::Current() {
  Engine* e = Engine::Current();
  return e ? &e->Module<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
  gravity_ = gravity;
  impl_->world.setGravity(ToBt(gravity));
  for (PhysicsBody* e : impl_->rigidByDepth)
    if (e->rigidbody) BodySettingsChanged(*e->rigidbody);
}

int PhysicsWorld::bodyCount() const {
  return impl_->world.getNumCollisionObjects();
}
int PhysicsWorld::touchingPairCount() const {
  return static_cast<int>(impl_->touching.size());
}
int PhysicsWorld::settledPairCount() const {
  return impl_->dispatcher.resting.settledCount();
}
void PhysicsWorld::SetSkipsSettledPairs(bool on) {
  impl_->dispatcher.resting.SetEnabled(on);
}

void PhysicsWorld::StepPhysics(double fixedDelta) {
  SyncFromScene(fixedDelta);
  impl_->world.stepSimulation(static_cast<btScalar>(fixedDelta), 0, static_cast<btScalar>(fixedDelta));
  WriteBackPoses();
  CollectContacts();
  Deliver();
}

}  // namespace engine

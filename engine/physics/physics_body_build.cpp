#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/collider.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

constexpr float kMinDynamicMass = 1e-4f;
// A body that moves further in one step than this share of its smallest half-size is swept, so
// that a ball thrown at a prop or the thin belt cannot step past it.
constexpr float kCcdThresholdShare = 0.5f;
constexpr float kCcdSweptRadiusShare = 0.8f;

}  // namespace

// Puts a rigid body's settings on its Bullet body; re-adding it refreshes its pairs.
void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  PhysicsBody* e = rb.body_;
  if (!e || !e->body) return;
  btRigidBody* body = e->body;
  btDiscreteDynamicsWorld& world = impl_->world;
  impl_->dispatcher.resting.Forget();  // the body's pairs are made again
  world.removeRigidBody(body);
  auto has = [&](RigidbodyConstraints f) { return HasConstraints(rb.constraints(), f); };
  btVector3 linear(has(RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                   has(RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                   has(RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
  btVector3 angular(has(RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                    has(RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                    has(RigidbodyConstraints::FreezeRotationZ) ? 0 : 1);
  int flags = body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (rb.isKinematic()) {
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    float mass = std::max(rb.mass(), kMinDynamicMass);
    btVector3 inertia(0, 0, 0);
    if (e->shape->getNumChildShapes() > 0) e->shape->calculateLocalInertia(mass, inertia);
    if (inertia.isZero()) inertia.setValue(mass * 0.1f, mass * 0.1f, mass * 0.1f);
    body->setMassProps(mass, inertia);
    body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  // Swept only when it moves fast for its size, with a sphere that stays inside the body.
  btScalar inner = 0;
  if (!rb.isKinematic() && !e->children.empty()) {
    btVector3 lo, hi;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 nearest = lo.absolute();
    nearest.setMin(hi.absolute());
    inner = std::min({nearest.x(), nearest.y(), nearest.z()});
  }
  body->setCcdMotionThreshold(inner > 0 ? kCcdThresholdShare * inner : 0);
  body->setCcdSweptSphereRadius(kCcdSweptRadiusShare * inner);
  body->setLinearFactor(linear);
  body->setAngularFactor(angular);
  body->updateInertiaTensor();
  // Damping per second, so that a drag of d slows a free body by e^-d each second.
  body->setDamping(1.0f - std::exp(-rb.drag()), 1.0f - std::exp(-rb.angularDrag()));
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  world.addRigidBody(body);
  body->setGravity(rb.useGravity() && !rb.isKinematic() ? ToBt(gravity_) : btVector3(0, 0, 0));
  if (!rb.isKinematic()) {
    // The frozen axes keep no motion.
    body->setLinearVelocity(body->getLinearVelocity() * linear);
    body->setAngularVelocity(body->getAngularVelocity() * angular);
  }
}

Rigidbody* PhysicsWorld::NearestBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (Rigidbody* rb =
            t->gameObject().GetComponentWhere<Rigidbody>([this](Rigidbody& r) { return r.world_ == this; }))
      return rb;
  return nullptr;
}

// Regroups the scene's colliders into Bullet objects. Objects whose make-up did not change are
// kept as they are (pose, velocity, contacts); the others are built anew.
void PhysicsWorld::Rebuild() {
  Impl& m = *impl_;
  m.dispatcher.resting.Forget();
  std::vector<std::unique_ptr<PhysicsBody>> wanted;
  std::unordered_map<const Rigidbody*, PhysicsBody*> rigidOf;
  for (Rigidbody* rb : m.bodies) {
    auto e = std::make_unique<PhysicsBody>();
    e->rigidbody = rb;
    e->isRigid = true;
    rigidOf[rb] = e.get();
    wanted.push_back(std::move(e));
  }
  for (Collider* c : m.colliders) {
    Rigidbody* rb = NearestBody(*c);
    if (rb && !rb->detectCollisions()) continue;
    if (c->isTrigger() || !rb) {
      auto e = std::make_unique<PhysicsBody>();
      e->single = c;
      e->rigidbody = rb;
      e->isTrigger = c->isTrigger();
      e->requested.push_back(c);
      wanted.push_back(std::move(e));
    } else {
      rigidOf[rb]->requested.push_back(c);
    }
  }

  std::unordered_map<const void*, size_t> oldIndex;
  for (size_t i = 0; i < m.entries.size(); ++i) {
    const PhysicsBody& e = *m.entries[i];
    const void* key = e.isRigid ? static_cast<const void*>(e.rigidbody) : static_cast<const void*>(e.single);
    if (key) oldIndex[key] = i;
  }
  std::vector<std::unique_ptr<PhysicsBody>> next;
  for (auto& w : wanted) {
    const void* key =
        w->isRigid ? static_cast<const void*>(w->rigidbody) : static_cast<const void*>(w->single);
    auto it = oldIndex.find(key);
    if (it != oldIndex.end()) {
      std::unique_ptr<PhysicsBody>& old = m.entries[it->second];
      bool same = old && old->isRigid == w->isRigid && old->rigidbody == w->rigidbody &&
                  old->isTrigger == w->isTrigger && old->requested == w->requested;
      for (Collider* c : w->requested) same = same && !m.reshaped.count(c);
      if (same) {
        next.push_back(std::move(old));
        continue;
      }
    }
    next.push_back(std::move(w));
  }
  for (auto& old : m.entries) {
    if (!old) continue;  // kept
    if (old->isRigid && old->rigidbody && old->body && !old->rigidbody->isKinematic()) {
      old->rigidbody->velocity_ = FromBt(old->body->getLinearVelocity());
      old->rigidbody->angularVelocity_ = FromBt(old->body->getAngularVelocity());
    }
    if (old->body) {
      m.world.removeRigidBody(old->body);
    } else if (old->object) {
      m.world.removeCollisionObject(old->object.get());
    }
    if (old->isRigid && old->rigidbody && old->rigidbody->body_ == old.get()) old->rigidbody->body_ = nullptr;
  }
  m.entries = std::move(next);
  m.reshaped.clear();
  m.rigidByDepth.clear();

  for (auto& owned : m.entries) {
    PhysicsBody& e = *owned;
    if (e.isRigid) {
      e.depth = DepthOf(e.rigidbody->transform());
      if (e.built) m.rigidByDepth.push_back(&e);
    }
    if (e.built) continue;
    e.built = true;
    const Transform& owner = e.isRigid ? e.rigidbody->transform() : e.single->transform();
    btTransform pose = PoseOf(owner);
    btTransform inverse = pose.inverse();
    e.shape = std::make_unique<btCompoundShape>();
    for (Collider* c : e.requested) {
      Vector3 scale = c->transform().lossyScale();
      BuiltShape built = BuildColliderShape(*c, scale, e.rigidbody != nullptr);
      if (!built.shape) continue;
      built.shape->setUserPointer(c);
      e.shape->addChildShape(inverse * PoseOf(c->transform()) * built.offset, built.shape.get());
      e.children.push_back({.collider = c,
                            .scale = scale,
                            .version = c->transform().version(),
                            .offset = built.offset,
                            .mesh = std::move(built.mesh),
                            .shape = std::move(built.shape)});
    }
    if (!e.isRigid && e.children.empty()) continue;  // nothing to collide with
    // A lone collider centred on its own object collides as its plain shape. Bullet tests the
    // children of a compound by their bare bounding boxes, so a sphere resting exactly on the belt
    // dropped out of the pair whenever it floated a hair above it and fell freely for a step.
    btCollisionShape* collisionShape = e.shape.get();
    if (e.children.size() == 1 && &e.children[0].collider->gameObject() == &owner.gameObject() &&
        e.children[0].offset.getOrigin().isZero())
      collisionShape = e.children[0].shape.get();
    float friction = e.children.empty() ? 0.6f : e.children.front().collider->friction();
    float bounciness = e.children.empty() ? 0.0f : e.children.front().collider->bounciness();
    if (e.isRigid) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, collisionShape, btVector3(1, 1, 1));
      auto body = std::make_unique<btRigidBody>(info);
      e.body = body.get();
      e.object = std::move(body);
      e.object->setWorldTransform(pose);
      e.object->setInterpolationWorldTransform(pose);
    } else {
      e.object = std::make_unique<btCollisionObject>();
      e.object->setCollisionShape(collisionShape);
      e.object->setWorldTransform(pose);
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (e.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      e.object->setCollisionFlags(flags);
      e.object->forceActivationState(DISABLE_DEACTIVATION);
    }
    e.object->setUserPointer(&e);
    e.object->setFriction(friction);
    e.object->setRestitution(bounciness);
    e.version = owner.version();
    if (e.isRigid) {
      Rigidbody& rb = *e.rigidbody;
      rb.body_ = &e;
      m.world.addRigidBody(e.body);
      BodySettingsChanged(rb);
      if (!rb.isKinematic()) {
        e.body->setLinearVelocity(ToBt(rb.velocity_) * e.body->getLinearFactor());
        e.body->setAngularVelocity(ToBt(rb.angularVelocity_) * e.body->getAngularFactor());
      }
      m.rigidByDepth.push_back(&e);
    } else {
      m.world.addCollisionObject(e.object.get());
    }
  }
  std::stable_sort(m.rigidByDepth.begin(), m.rigidByDepth.end(),
                   [](const PhysicsBody* a, const PhysicsBody* b) { return a->depth < b->depth; });
  dirty_ = false;
  ++rebuilds_;
}

}  // namespace engine

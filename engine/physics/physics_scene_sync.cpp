#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void PhysicsWorld::Add(Collider& collider) {
  if (collider.world_ == this) return;
  collider.world_ = this;
  impl_->colliders.push_back(&collider);
  impl_->serials[&collider] = impl_->nextSerial++;
  dirty_ = true;
}

void PhysicsWorld::Remove(Collider& collider) {
  if (collider.world_ != this) return;
  collider.world_ = nullptr;
  auto& list = impl_->colliders;
  list.erase(std::remove(list.begin(), list.end(), &collider), list.end());
  EndContacts(collider);
  impl_->serials.erase(&collider);
  impl_->reshaped.erase(&collider);
  for (auto& e : impl_->entries) {
    if (e->single == &collider) e->single = nullptr;
    for (PhysicsChild& child : e->children)
      if (child.collider == &collider) child.collider = nullptr;
    std::replace(e->requested.begin(), e->requested.end(), &collider, static_cast<Collider*>(nullptr));
  }
  dirty_ = true;
}

void PhysicsWorld::ShapeChanged(Collider& collider) {
  impl_->reshaped.insert(&collider);
  dirty_ = true;
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (body.world_ == this) return;
  body.world_ = this;
  impl_->bodies.push_back(&body);
  dirty_ = true;
}

void PhysicsWorld::Remove(Rigidbody& body) {
  if (body.world_ != this) return;
  if (body.body_ && body.body_->body) {
    body.velocity_ = FromBt(body.body_->body->getLinearVelocity());
    body.angularVelocity_ = FromBt(body.body_->body->getAngularVelocity());
  }
  body.world_ = nullptr;
  body.body_ = nullptr;
  auto& list = impl_->bodies;
  list.erase(std::remove(list.begin(), list.end(), &body), list.end());
  for (auto& e : impl_->entries)
    if (e->rigidbody == &body) e->rigidbody = nullptr;
  dirty_ = true;
}

// Brings the Bullet side up to date with the scene: rebuilds after structural changes, follows
// transforms that game code moved, and (when stepping) hands over forces and kinematic motion.
void PhysicsWorld::SyncFromScene(double fixedDelta) {
  Impl& m = *impl_;
  if (dirty_) Rebuild();
  bool rescaled = false;
  bool regroup = false;
  for (auto& owned : m.entries) {
    PhysicsBody& e = *owned;
    if (!e.object) continue;
    if (e.isRigid && !e.rigidbody) continue;  // removed; rebuilt next time
    const Transform& owner = e.isRigid ? e.rigidbody->transform() : e.single->transform();
    unsigned long long version = owner.version();
    bool childMoved = false;
    for (PhysicsChild& child : e.children) {
      Collider* c = child.collider;
      if (!c) continue;
      // Its scale, like its pose, changes only with its version (its own or a parent's).
      const unsigned long long childVersion = c->transform().version();
      if (childVersion == child.version) continue;
      if (c->transform().lossyScale() != child.scale) {
        rescaled = true;
        m.reshaped.insert(c);
      }
      child.version = childVersion;
      if (e.isRigid && &c->gameObject() != &e.rigidbody->gameObject()) childMoved = true;
    }
    if (version != e.version || childMoved) {
      // A reparent may have moved a collider to another body, or a body to another depth.
      if (e.single && NearestBody(*e.single) != e.rigidbody) regroup = true;
      if (e.isRigid) {
        if (DepthOf(owner) != e.depth) regroup = true;
        for (const PhysicsChild& child : e.children)
          if (child.collider && NearestBody(*child.collider) != e.rigidbody) regroup = true;
      }
      btTransform pose = PoseOf(owner);
      if (e.isRigid) {
        btTransform inverse = pose.inverse();
        for (size_t i = 0; i < e.children.size(); ++i) {
          Collider* c = e.children[i].collider;
          if (!c || &c->gameObject() == &e.rigidbody->gameObject()) continue;
          const btTransform& oldRelative = e.shape->getChildTransform(static_cast<int>(i));
          btTransform relative = inverse * PoseOf(c->transform()) * e.children[i].offset;
          if (!(relative == oldRelative)) e.shape->updateChildTransform(static_cast<int>(i), relative, true);
        }
      }
      if (version != e.version) {
        // Game code moved it: a teleport, not a motion, so a kinematic body gets no velocity from
        // it and pushes nothing out of its way but by depenetration.
        e.object->setWorldTransform(pose);
        e.object->setInterpolationWorldTransform(pose);
        e.object->activate(true);
        // What rests on a moved collider touches it anew.
        if (!e.isRigid) m.dispatcher.resting.Forget();
      }
      e.version = version;
    }
    if (fixedDelta > 0 && e.isRigid) {
      Rigidbody& rb = *e.rigidbody;
      btRigidBody* body = e.body;
      if (!rb.isKinematic()) {
        if (rb.pendingForce_ != Vector3{}) {
          body->applyCentralForce(ToBt(rb.pendingForce_));
          body->activate(true);
        }
        if (rb.pendingTorque_ != Vector3{}) {
          body->applyTorque(ToBt(rb.pendingTorque_));
          body->activate(true);
        }
      }
      rb.pendingForce_ = {};
      rb.pendingTorque_ = {};
    }
  }
  if (rescaled || regroup) Rebuild();
}

// Dynamic bodies write their pose back, parents first so that children land where they are.
void PhysicsWorld::WriteBackPoses() {
  for (PhysicsBody* e : impl_->rigidByDepth) {
    if (!e->rigidbody || e->rigidbody->isKinematic() || !e->body->isActive()) continue;
    const btTransform& pose = e->body->getWorldTransform();
    Transform& t = e->rigidbody->transform();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    e->version = t.version();
    for (PhysicsChild& child : e->children)
      if (child.collider) child.version = child.collider->transform().version();
  }
}

}  // namespace engine

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/resting_contacts.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// A pair enters once a contact point is this close (metres); it stays while Bullet keeps any
// point, so that resting contacts do not flicker between enter and exit.
constexpr float kEnterDistance = 1e-3f;
constexpr int kMaxContactsReported = 4;
constexpr float kMinDynamicMass = 1e-4f;
// Contact points Bullet adds around the first one each step by tilting the shapes slightly. Props
// slide several millimetres a step on the belt, which breaks every old point; a capsule lying on
// its side then kept one point a step, see-sawed about it and dug into the belt.
constexpr int kPerturbationIterations = 3;
constexpr int kPerturbBelowPoints = 5;  // more than a manifold holds: every step
// A body that moves further in one step than this share of its smallest half-size is swept, so
// that a ball thrown at a prop or the thin belt cannot step past it.
constexpr float kCcdThresholdShare = 0.5f;
constexpr float kCcdSweptRadiusShare = 0.8f;

PhysicsBody* EntryOf(const btCollisionObject* o) {
  return static_cast<PhysicsBody*>(o->getUserPointer());
}

bool IsDynamic(const PhysicsBody& e) {
  return e.isRigid && e.rigidbody && !e.rigidbody->isKinematic();
}

// The contact rules of the engine, shared by the broadphase filter and the dispatcher.
bool PairWanted(const PhysicsBody* a, const PhysicsBody* b) {
  if (!a || !b || a == b) return false;
  if (!a->rigidbody && !b->rigidbody) return false;
  if (a->rigidbody && a->rigidbody == b->rigidbody) return false;  // parts of one body
  if ((a->isRigid && a->children.empty()) || (b->isRigid && b->children.empty())) return false;
  if (a->isTrigger || b->isTrigger) return true;
  return IsDynamic(*a) || IsDynamic(*b);
}

struct Filter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    return PairWanted(EntryOf(o0), EntryOf(o1));
  }
};

// Bullet leaves kinematic-versus-static pairs out; the game needs kinematic bodies to touch static
// triggers, so the engine's own rules decide.
class Dispatcher : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback([](btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
      static_cast<Dispatcher&>(d).resting.Process(pair, d, info);
    });
  }
  RestingContacts resting;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->isActive() && !b->isActive()) return false;  // both asleep: keep the old contacts
    return PairWanted(EntryOf(a), EntryOf(b));
  }
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
    const PhysicsBody* ea = EntryOf(a);
    const PhysicsBody* eb = EntryOf(b);
    if (!ea || !eb || ea->isTrigger || eb->isTrigger) return false;
    return IsDynamic(*ea) || IsDynamic(*eb);
  }
};

using PairKey = std::pair<unsigned long long, unsigned long long>;

struct Contact {
  btVector3 onA, onB, normalOnB;  // oriented to the key's first and second collider
  float distance;
};

struct CurrentPair {
  Collider* a;
  Collider* b;
  float minDistance = 1e30f;
  std::vector<Contact> contacts;
};

// A collider named by a contact. Unlike a Handle it still resolves while the collider is marked
// for destruction: one destroyed by an earlier callback of this step is a fair argument until the
// end of the frame frees it.
struct ColliderRef {
  Collider* ptr = nullptr;
  ObjectHandle object;
  ColliderRef() = default;
  explicit ColliderRef(Collider* c) : ptr(c), object(c->gameObject().handle()) {}
  Collider* get() const;
};

struct TouchingPair {
  ColliderRef a, b;
  bool trigger;
  bool entered = false;  // its enter went out; only then does an exit follow
};

struct ContactEvent {
  ColliderRef a, b;
  bool trigger;
  bool enter;
  std::vector<Contact> contacts;
  PairKey key{};
};

Collider* ColliderRef::get() const {
  GameObject* o = ResolveObject(object);
  if (!o || !ptr) return nullptr;
  for (const auto& owned : o->components())
    if (owned.get() == ptr) return ptr;
  return nullptr;
}

btTransform PoseOf(const Transform& t) {
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

int DepthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

Vector3 VelocityOf(const Collider& c) {
  Rigidbody* rb = c.attachedRigidbody();
  return rb ? rb->velocity() : Vector3{};
}

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;

  std::vector<Collider*> colliders;  // in the world, in the order they came
  std::vector<Rigidbody*> bodies;
  std::unordered_map<const Collider*, unsigned long long> serials;
  unsigned long long nextSerial = 1;

  std::vector<std::unique_ptr<PhysicsBody>> entries;
  std::vector<PhysicsBody*> rigidByDepth;  // parents before children
  std::map<PairKey, TouchingPair> touching;
  std::vector<ContactEvent> pendingExits;  // contacts ended by colliders leaving the world
  std::map<PairKey, CurrentPair> current;  // this step's pairs, kept to reuse the storage
  std::vector<ContactEvent> deliveries;
  std::unordered_set<const Collider*> reshaped;  // colliders whose shape must be built again

  Impl() {
    config.setConvexConvexMultipointIterations(kPerturbationIterations, kPerturbBelowPoints);
    world.getPairCache()->setOverlapFilterCallback(&filter);
  }
  ~Impl() { Teardown(); }

  void Teardown() {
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

  PairKey KeyOf(const Collider* a, const Collider* b) const {
    unsigned long long sa = serials.at(a), sb = serials.at(b);
    return sa < sb ? PairKey{sa, sb} : PairKey{sb, sa};
  }
};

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
  // Its contacts end now; the exits go out after the next step.
  unsigned long long serial = impl_->serials.at(&collider);
  for (auto it = impl_->touching.begin(); it != impl_->touching.end();) {
    if (it->first.first == serial || it->first.second == serial) {
      if (it->second.entered)
        impl_->pendingExits.push_back({it->second.a, it->second.b, it->second.trigger, false, {}});
      it = impl_->touching.erase(it);
    } else {
      ++it;
    }
  }
  impl_->serials.erase(&collider);
  impl_->reshaped.erase(&collider);
  for (auto& e : impl_->entries) {
    if (e->single == &collider) e->single = nullptr;
    std::replace(e->children.begin(), e->children.end(), &collider, static_cast<Collider*>(nullptr));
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
    for (Rigidbody* candidate : t->gameObject().GetComponents<Rigidbody>())
      if (candidate->world_ == this) return candidate;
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
    std::vector<Collider*> kept;
    for (Collider* c : e.requested) {
      Vector3 scale = c->transform().lossyScale();
      BuiltShape built = BuildColliderShape(*c, scale, e.rigidbody != nullptr);
      if (!built.shape) continue;
      built.shape->setUserPointer(c);
      e.shape->addChildShape(inverse * PoseOf(c->transform()) * built.offset, built.shape.get());
      e.childShapes.push_back(std::move(built.shape));
      if (built.mesh) e.meshes.push_back(std::move(built.mesh));
      e.childScales.push_back(scale);
      e.childOffsets.push_back(built.offset);
      e.childVersions.push_back(c->transform().version());
      kept.push_back(c);
    }
    e.children = kept;
    if (!e.isRigid && e.children.empty()) continue;  // nothing to collide with
    // A lone collider centred on its own object collides as its plain shape. Bullet tests the
    // children of a compound by their bare bounding boxes, so a sphere resting exactly on the belt
    // dropped out of the pair whenever it floated a hair above it and fell freely for a step.
    btCollisionShape* collisionShape = e.shape.get();
    if (e.children.size() == 1 && &e.children[0]->gameObject() == &owner.gameObject() &&
        e.childOffsets[0].getOrigin().isZero())
      collisionShape = e.childShapes[0].get();
    float friction = e.children.empty() ? 0.6f : e.children.front()->friction();
    float bounciness = e.children.empty() ? 0.0f : e.children.front()->bounciness();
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
    for (size_t i = 0; i < e.children.size(); ++i) {
      Collider* c = e.children[i];
      if (!c) continue;
      if (c->transform().lossyScale() != e.childScales[i]) {
        rescaled = true;
        m.reshaped.insert(c);
      }
      if (c->transform().version() != e.childVersions[i]) {
        e.childVersions[i] = c->transform().version();
        if (e.isRigid && &c->gameObject() != &e.rigidbody->gameObject()) childMoved = true;
      }
    }
    if (version != e.version || childMoved) {
      // A reparent may have moved a collider to another body, or a body to another depth.
      if (e.single && NearestBody(*e.single) != e.rigidbody) regroup = true;
      if (e.isRigid) {
        if (DepthOf(owner) != e.depth) regroup = true;
        for (Collider* c : e.children)
          if (c && NearestBody(*c) != e.rigidbody) regroup = true;
      }
      btTransform pose = PoseOf(owner);
      if (e.isRigid) {
        btTransform inverse = pose.inverse();
        for (size_t i = 0; i < e.children.size(); ++i) {
          Collider* c = e.children[i];
          if (!c || &c->gameObject() == &e.rigidbody->gameObject()) continue;
          const btTransform& oldRelative = e.shape->getChildTransform(static_cast<int>(i));
          btTransform relative = inverse * PoseOf(c->transform()) * e.childOffsets[i];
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

void PhysicsWorld::StepPhysics(double fixedDelta) {
  Impl& m = *impl_;
  SyncFromScene(fixedDelta);
  m.world.stepSimulation(static_cast<btScalar>(fixedDelta), 0, static_cast<btScalar>(fixedDelta));
  // Dynamic bodies write their pose back, parents first so that children land where they are.
  for (PhysicsBody* e : m.rigidByDepth) {
    if (!e->rigidbody || e->rigidbody->isKinematic() || !e->body->isActive()) continue;
    const btTransform& pose = e->body->getWorldTransform();
    Transform& t = e->rigidbody->transform();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    e->version = t.version();
    for (size_t i = 0; i < e->children.size(); ++i)
      if (e->children[i]) e->childVersions[i] = e->children[i]->transform().version();
  }
  CollectContacts();
  Deliver();
}

void PhysicsWorld::CollectContacts() {
  Impl& m = *impl_;
  std::map<PairKey, CurrentPair>& current = m.current;
  current.clear();
  int manifolds = m.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
    int n = pm->getNumContacts();
    if (n == 0) continue;
    PhysicsBody* ea = EntryOf(pm->getBody0());
    PhysicsBody* eb = EntryOf(pm->getBody1());
    if (!ea || !eb) continue;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = pm->getContactPoint(j);
      Collider* ca = ea->ColliderAt(pt.m_index0);
      Collider* cb = eb->ColliderAt(pt.m_index1);
      if (!ca || !cb || ca == cb || !m.serials.count(ca) || !m.serials.count(cb)) continue;
      bool swapped = m.serials.at(ca) > m.serials.at(cb);
      PairKey key = m.KeyOf(ca, cb);
      CurrentPair& cur = current[key];
      cur.a = swapped ? cb : ca;
      cur.b = swapped ? ca : cb;
      float d = static_cast<float>(pt.getDistance());
      cur.minDistance = std::min(cur.minDistance, d);
      if (static_cast<int>(cur.contacts.size()) < kMaxContactsReported) {
        Contact c{pt.getPositionWorldOnA(), pt.getPositionWorldOnB(), pt.m_normalWorldOnB, d};
        if (swapped) c = {pt.getPositionWorldOnB(), pt.getPositionWorldOnA(), -pt.m_normalWorldOnB, d};
        cur.contacts.push_back(c);
      }
    }
  }
  std::vector<ContactEvent> events;
  for (auto it = m.touching.begin(); it != m.touching.end();) {
    if (!current.count(it->first)) {
      if (it->second.entered) events.push_back({it->second.a, it->second.b, it->second.trigger, false, {}});
      it = m.touching.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, cur] : current) {
    if (m.touching.count(key) || cur.minDistance > kEnterDistance) continue;
    bool trigger = cur.a->isTrigger() || cur.b->isTrigger();
    m.touching[key] = {ColliderRef(cur.a), ColliderRef(cur.b), trigger};
    events.push_back({ColliderRef(cur.a), ColliderRef(cur.b), trigger, true, std::move(cur.contacts), key});
  }
  // Exits of colliders that left go first: they ended before anything this step began.
  std::vector<ContactEvent> queued;
  queued.swap(m.pendingExits);
  queued.insert(queued.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
  m.pendingExits.clear();
  m.deliveries.swap(queued);
}

namespace {

void DeliverTo(GameObject& receiver, const ColliderRef& otherRef, bool trigger, bool enter,
               Collision* collision) {
  ObjectHandle handle = receiver.handle();
  std::vector<Component*> components;
  for (const auto& c : receiver.components()) components.push_back(c.get());
  for (Component* c : components) {
    GameObject* o = ResolveObject(handle);
    if (!o || !o->activeInHierarchy()) return;  // a callback may switch the receiver off
    if (!o->Holds(c) || !c->isActiveAndEnabled()) continue;
    Collider* other = otherRef.get();
    if (!other) return;
    if (trigger) {
      enter ? c->OnTriggerEnter(*other) : c->OnTriggerExit(*other);
    } else {
      enter ? c->OnCollisionEnter(*collision) : c->OnCollisionExit(*collision);
    }
  }
}

// One side of an event: `self` receives, with `other` as the argument.
void DeliverSide(const ContactEvent& ev, bool sideA) {
  const ColliderRef& selfRef = sideA ? ev.a : ev.b;
  const ColliderRef& otherRef = sideA ? ev.b : ev.a;
  Collider* self = selfRef.get();
  Collider* other = otherRef.get();
  if (!self || !other) return;  // skipped towards a collider that is gone
  Collision collision;
  if (!ev.trigger) {
    collision.collider = other;
    collision.rigidbody = other->attachedRigidbody();
    collision.gameObject = &other->gameObject();
    collision.transform = &other->transform();
    collision.relativeVelocity = VelocityOf(*other) - VelocityOf(*self);
    for (const Contact& c : ev.contacts) {
      if (sideA) {
        collision.contacts.push_back({FromBt(c.onB), FromBt(c.normalOnB), c.distance});
      } else {
        collision.contacts.push_back({FromBt(c.onA), FromBt(-c.normalOnB), c.distance});
      }
    }
  }
  GameObject& own = self->gameObject();
  ObjectHandle ownHandle = own.handle();
  Rigidbody* rb = self->attachedRigidbody();
  GameObject* bodyObject = rb && &rb->gameObject() != &own ? &rb->gameObject() : nullptr;
  ObjectHandle bodyHandle = bodyObject ? bodyObject->handle() : ObjectHandle{};
  DeliverTo(own, otherRef, ev.trigger, ev.enter, &collision);
  if (bodyObject && ResolveObject(bodyHandle) && ResolveObject(ownHandle))
    DeliverTo(*bodyObject, otherRef, ev.trigger, ev.enter, &collision);
}

}  // namespace

void PhysicsWorld::Deliver() {
  std::vector<ContactEvent> events;
  events.swap(impl_->deliveries);
  for (const ContactEvent& ev : events) {
    if (ev.enter) {
      // A callback earlier in this batch may have taken one of the colliders out of the world;
      // then this contact never began.
      auto it = impl_->touching.find(ev.key);
      if (it == impl_->touching.end()) continue;
      it->second.entered = true;
    }
    DeliverSide(ev, true);
    DeliverSide(ev, false);
  }
}

namespace {

struct RawHit {
  const btCollisionObject* object;
  int childIndex;
  float fraction;
  btVector3 normal;
};

struct CollectAll : btCollisionWorld::RayResultCallback {
  std::vector<RawHit> hits;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btVector3 normal = normalInWorldSpace
                           ? r.m_hitNormalLocal
                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    hits.push_back({r.m_collisionObject, child, static_cast<float>(r.m_hitFraction), normal});
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // keep looking: every hit is wanted
  }
};

// Far enough for any scene of the game, near enough for float precision in Bullet.
constexpr float kLongestRay = 1e5f;

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, bool hitTriggers) {
  std::vector<RaycastHit> out;
  Vector3 dir = ray.direction.Normalized();
  if (dir == Vector3{} || !(maxDistance > 0) || !std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z))
    return out;
  SyncFromScene(0);
  impl_->world.updateAabbs();
  float length = std::min(maxDistance, kLongestRay);
  btVector3 from = ToBt(ray.origin);
  btVector3 to = ToBt(ray.origin + dir * length);
  CollectAll cb;
  impl_->world.rayTest(from, to, cb);
  std::unordered_map<const Collider*, size_t> seen;
  for (const RawHit& h : cb.hits) {
    const PhysicsBody* e = EntryOf(h.object);
    if (!e) continue;
    Collider* c = e->ColliderAt(h.childIndex);
    if (!c || (c->isTrigger() && !hitTriggers)) continue;
    float distance = h.fraction * length;
    if (distance > maxDistance) continue;
    RaycastHit hit;
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.gameObject = &c->gameObject();
    hit.transform = &c->transform();
    hit.point = ray.origin + dir * distance;
    hit.normal = FromBt(h.normal).Normalized();
    hit.distance = distance;
    auto it = seen.find(c);
    if (it == seen.end()) {
      seen[c] = out.size();
      out.push_back(hit);
    } else if (distance < out[it->second].distance) {
      out[it->second] = hit;
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers) {
  std::vector<RaycastHit> all = RaycastAll(ray, maxDistance, hitTriggers);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

}  // namespace engine

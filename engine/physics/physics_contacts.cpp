/*
 * Decides which Bullet objects may touch and turns Bullet's contact points into enter and exit
 * callbacks. The filter and the dispatcher share one rule set; CollectContacts then compares this
 * step's collider pairs with the remembered touching ones and queues the differences, and Deliver
 * calls the components on both sides. Deliver has to run before the next CollectContacts, which
 * replaces the queue. Callbacks may destroy or disable things, so queued events hold references
 * that are resolved again at each use.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <iterator>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_contacts.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// A pair enters once a contact point is this close (metres); it stays while Bullet keeps any
// point, so that resting contacts do not flicker between enter and exit.
constexpr float kEnterDistance = 1e-3f;
constexpr int kMaxContactsReported = 4;

// False for a trigger entry even when its attached body is dynamic, because only the body's own
// entry has isRigid set.
bool IsDynamic(const PhysicsBody& e) {
  return e.isRigid && e.rigidbody && !e.rigidbody->isKinematic();
}

Vector3 VelocityOf(const Collider& c) {
  Rigidbody* rb = c.attachedRigidbody();
  return rb ? rb->velocity() : Vector3{};
}

}  // namespace

// The order of the tests matters: parts of one body are ruled out before triggers are let in, so a
// body never sets off its own trigger. A kinematic body against a static trigger gives true, but
// against a solid static collider it gives false, as neither is dynamic.
bool PairWanted(const PhysicsBody* a, const PhysicsBody* b) {
  if (!a || !b || a == b) return false;
  if (!a->rigidbody && !b->rigidbody) return false;
  if (a->rigidbody && a->rigidbody == b->rigidbody) return false;  // parts of one body
  if ((a->isRigid && a->children.empty()) || (b->isRigid && b->children.empty())) return false;
  if (a->isTrigger || b->isTrigger) return true;
  return IsDynamic(*a) || IsDynamic(*b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  return PairWanted(EntryOf(o0), EntryOf(o1));
}

PairDispatcher::PairDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  // Bullet takes a plain function pointer here, so the lambda captures nothing and reaches the
  // resting contacts through the dispatcher it is handed.
  setNearCallback([](btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    static_cast<PairDispatcher&>(d).resting.Process(pair, d, info);
  });
}

bool PairDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!a->isActive() && !b->isActive()) return false;  // both asleep: keep the old contacts
  return PairWanted(EntryOf(a), EntryOf(b));
}

// Trigger pairs still get contact points, which CollectContacts reads, but no push; that is why
// this differs from needsCollision.
bool PairDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
  const PhysicsBody* ea = EntryOf(a);
  const PhysicsBody* eb = EntryOf(b);
  if (!ea || !eb || ea->isTrigger || eb->isTrigger) return false;
  return IsDynamic(*ea) || IsDynamic(*eb);
}

ColliderRef::ColliderRef(Collider* c) : ptr(c), object(c->gameObject().handle()) {}

// The stored pointer is only compared with the addresses the object still owns and not followed,
// since the collider may have been freed.
Collider* ColliderRef::get() const {
  GameObject* o = ResolveObject(object);
  if (!o || !ptr) return nullptr;
  for (const auto& owned : o->components())
    if (owned.get() == ptr) return ptr;
  return nullptr;
}

// Its contacts end now; the exits go out after the next step.
void PhysicsWorld::EndContacts(const Collider& collider) {
  // at() throws for a collider without a serial, so this must run while the serial is still
  // registered.
  unsigned long long serial = impl_->serials.at(&collider);
  for (auto it = impl_->touching.begin(); it != impl_->touching.end();) {
    if (it->first.first == serial || it->first.second == serial) {
      // A pair whose enter is still queued is erased without an exit; Deliver then no longer finds
      // its key and drops the enter too.
      if (it->second.entered)
        impl_->pendingExits.push_back({it->second.a, it->second.b, it->second.trigger, false, {}});
      it = impl_->touching.erase(it);
    } else {
      ++it;
    }
  }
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
    // The points of one manifold mostly name the same two colliders: their serials are looked
    // up once for all of them.
    const Collider* lastA = nullptr;
    const Collider* lastB = nullptr;
    const unsigned long long* serialA = nullptr;
    const unsigned long long* serialB = nullptr;
    auto serialOf = [&m](const Collider* c) -> const unsigned long long* {
      auto it = m.serials.find(c);
      return it == m.serials.end() ? nullptr : &it->second;
    };
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = pm->getContactPoint(j);
      // The index names a compound child; the result is null if that child's collider has left the
      // world.
      Collider* ca = ea->ColliderAt(pt.m_index0);
      Collider* cb = eb->ColliderAt(pt.m_index1);
      if (!ca || !cb || ca == cb) continue;
      if (ca != lastA) serialA = serialOf(lastA = ca);
      if (cb != lastB) serialB = serialOf(lastB = cb);
      if (!serialA || !serialB) continue;
      // Serials 9 and 4 give the key {4, 9} with swapped true, so the pair has one key whichever
      // body Bullet lists first.
      bool swapped = *serialA > *serialB;
      PairKey key = swapped ? PairKey{*serialB, *serialA} : PairKey{*serialA, *serialB};
      auto [at, added] = current.try_emplace(key);
      CurrentPair& cur = at->second;
      // Only a pair that begins now reports its points; one already touching needs none.
      if (added) cur.touching = m.touching.count(key) > 0;
      cur.a = swapped ? cb : ca;
      cur.b = swapped ? ca : cb;
      float d = static_cast<float>(pt.getDistance());
      // The minimum covers every point of the pair, including those past the reporting limit and
      // those from other manifolds.
      cur.minDistance = std::min(cur.minDistance, d);
      if (!cur.touching && static_cast<int>(cur.contacts.size()) < kMaxContactsReported) {
        PairContact c{pt.getPositionWorldOnA(), pt.getPositionWorldOnB(), pt.m_normalWorldOnB, d};
        // Exchanging the points and negating the normal keeps it pointing from the key's second
        // collider to its first.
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
    // A new pair at 0.005 m is not recorded and is tested again next step; one already touching
    // stays at that distance, because the loop above asks only whether it has any point.
    if (m.touching.count(key) || cur.minDistance > kEnterDistance) continue;
    bool trigger = cur.a->isTrigger() || cur.b->isTrigger();
    // Recorded with entered still false; Deliver sets it when the enter goes out.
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
  // Callbacks may add or remove components, so the loop walks a copy and checks with Holds that
  // each one is still there before using it.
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
    // With the other side at 3 m/s and the receiver at 1 m/s along the same axis, this gives 2.
    collision.relativeVelocity = VelocityOf(*other) - VelocityOf(*self);
    for (const PairContact& c : ev.contacts) {
      if (sideA) {
        // normalOnB points from B towards A, so it fits receiver A as it is and is negated for B.
        collision.contacts.push_back({FromBt(c.onB), FromBt(c.normalOnB), c.distance});
      } else {
        collision.contacts.push_back({FromBt(c.onA), FromBt(-c.normalOnB), c.distance});
      }
    }
  }
  GameObject& own = self->gameObject();
  ObjectHandle ownHandle = own.handle();
  Rigidbody* rb = self->attachedRigidbody();
  // A body on a parent object hears the event too, after the collider's own object. This is null
  // when both are the same object, which would otherwise be called twice.
  GameObject* bodyObject = rb && &rb->gameObject() != &own ? &rb->gameObject() : nullptr;
  // Taken before the first delivery, whose callbacks may destroy the body's object.
  ObjectHandle bodyHandle = bodyObject ? bodyObject->handle() : ObjectHandle{};
  DeliverTo(own, otherRef, ev.trigger, ev.enter, &collision);
  if (bodyObject && ResolveObject(bodyHandle) && ResolveObject(ownHandle))
    DeliverTo(*bodyObject, otherRef, ev.trigger, ev.enter, &collision);
}

}  // namespace

void PhysicsWorld::Deliver() {
  std::vector<ContactEvent> events;
  // Swapped into a local so that callbacks cannot disturb the list being walked; exits they cause
  // through EndContacts wait in pendingExits.
  events.swap(impl_->deliveries);
  for (const ContactEvent& ev : events) {
    if (ev.enter) {
      // A callback earlier in this batch may have taken one of the colliders out of the world;
      // then this contact never began.
      auto it = impl_->touching.find(ev.key);
      if (it == impl_->touching.end()) continue;
      // Set before the callbacks run, so that if one of them removes a collider, EndContacts still
      // queues the matching exit.
      it->second.entered = true;
    }
    DeliverSide(ev, true);
    // References are resolved again for this side, so it is skipped if the first side's callbacks
    // freed either collider.
    DeliverSide(ev, false);
  }
}

}  // namespace engine

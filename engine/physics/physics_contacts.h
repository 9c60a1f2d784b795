// Internal to engine/physics/*.cpp: the engine's contact rules, as Bullet's broadphase filter and
// dispatcher, and the records of touching pairs and of contact events waiting to be delivered.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/object_handle.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/resting_contacts.h"

namespace engine {

class Collider;

// The contact rules of the engine, shared by the broadphase filter and the dispatcher.
bool PairWanted(const PhysicsBody* a, const PhysicsBody* b);

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet leaves kinematic-versus-static pairs out; the game needs kinematic bodies to touch static
// triggers, so the engine's own rules decide.
class PairDispatcher : public btCollisionDispatcher {
 public:
  explicit PairDispatcher(btCollisionConfiguration* config);
  RestingContacts resting;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;
};

// A pair of colliders by their serials in the world, the smaller first.
using PairKey = std::pair<unsigned long long, unsigned long long>;

struct PairContact {
  btVector3 onA, onB, normalOnB;  // oriented to the key's first and second collider
  float distance;
};

struct CurrentPair {
  Collider* a;
  Collider* b;
  float minDistance = 1e30f;
  bool touching = false;  // already before this step: its points are not gathered
  std::vector<PairContact> contacts;
};

// A collider named by a contact. Unlike a Handle it still resolves while the collider is marked
// for destruction: one destroyed by an earlier callback of this step is a fair argument until the
// end of the frame frees it.
struct ColliderRef {
  Collider* ptr = nullptr;
  ObjectHandle object;
  ColliderRef() = default;
  explicit ColliderRef(Collider* c);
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
  std::vector<PairContact> contacts;
  PairKey key{};
};

}  // namespace engine

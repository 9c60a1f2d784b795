/*
 * Stands in for Bullet's near callback and decides, pair by pair, whether the narrow phase has to
 * run. A pair that is not a sleeping object on a fixed one gets the ordinary pass and loses its
 * record. A resting pair gets a pass between two snapshots of its contact points, and it is
 * recorded in settled_ if only the points' ages moved. From then on Process ages the points itself
 * instead of running the pass. Records are keyed by algorithm pointer, so Forget has to run when
 * the objects or the fixed scene change.
 */
#include "engine/physics/resting_contacts.h"

#include <vector>

namespace engine {

namespace {

// Only full sleep counts: a body that merely wants to deactivate still takes ordinary passes.
bool Asleep(const btCollisionObject* o) {
  return o->getActivationState() == ISLAND_SLEEPING;
}

// A static collider: not a body of any kind (kinematic bodies are "static" to Bullet too).
bool Fixed(const btCollisionObject* o) {
  // upcast gives null for a plain collision object, so a rigid body flagged static is turned away
  // here.
  return o->isStaticObject() && !btRigidBody::upcast(o);
}

// Exact on purpose, with no tolerance: a skipped pass must give the same bits. The unused fourth
// component is left out, and a NaN never matches, so such a pair cannot settle.
bool SameVector(const btVector3& a, const btVector3& b) {
  return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

// Every field a pass or the solver reads; the lifetime is compared apart.
bool SamePoint(const btManifoldPoint& a, const btManifoldPoint& b) {
  return SameVector(a.m_localPointA, b.m_localPointA) && SameVector(a.m_localPointB, b.m_localPointB) &&
         SameVector(a.m_positionWorldOnA, b.m_positionWorldOnA) &&
         SameVector(a.m_positionWorldOnB, b.m_positionWorldOnB) &&
         SameVector(a.m_normalWorldOnB, b.m_normalWorldOnB) && a.m_distance1 == b.m_distance1 &&
         a.m_combinedFriction == b.m_combinedFriction &&
         a.m_combinedRollingFriction == b.m_combinedRollingFriction &&
         a.m_combinedSpinningFriction == b.m_combinedSpinningFriction &&
         a.m_combinedRestitution == b.m_combinedRestitution && a.m_partId0 == b.m_partId0 &&
         a.m_partId1 == b.m_partId1 && a.m_index0 == b.m_index0 && a.m_index1 == b.m_index1 &&
         a.m_userPersistentData == b.m_userPersistentData && a.m_contactPointFlags == b.m_contactPointFlags &&
         a.m_appliedImpulse == b.m_appliedImpulse && a.m_prevRHS == b.m_prevRHS &&
         a.m_appliedImpulseLateral1 == b.m_appliedImpulseLateral1 &&
         a.m_appliedImpulseLateral2 == b.m_appliedImpulseLateral2 &&
         a.m_contactMotion1 == b.m_contactMotion1 && a.m_contactMotion2 == b.m_contactMotion2 &&
         a.m_contactCFM == b.m_contactCFM && a.m_contactERP == b.m_contactERP &&
         a.m_frictionCFM == b.m_frictionCFM && SameVector(a.m_lateralFrictionDir1, b.m_lateralFrictionDir1) &&
         SameVector(a.m_lateralFrictionDir2, b.m_lateralFrictionDir2);
}

// The manifold pointer serves only to check identity; the points are held by value because a pass
// rewrites them in place.
struct ManifoldCopy {
  const btPersistentManifold* manifold;
  std::vector<btManifoldPoint> points;
};

std::vector<ManifoldCopy> CopyOf(btCollisionAlgorithm& algorithm) {
  // An algorithm may report no manifold or several, as compound shapes do.
  btManifoldArray manifolds;
  algorithm.getAllContactManifolds(manifolds);
  std::vector<ManifoldCopy> out;
  for (int i = 0; i < manifolds.size(); ++i) {
    ManifoldCopy copy{manifolds[i], {}};
    for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
      copy.points.push_back(manifolds[i]->getContactPoint(j));
    out.push_back(std::move(copy));
  }
  return out;
}

// Whether a pass took `before` to `after` changing nothing but the age of each point by one.
bool OnlyAged(const std::vector<ManifoldCopy>& before, const std::vector<ManifoldCopy>& after) {
  // Matching goes by index, so the same points in another order count as a change.
  if (before.size() != after.size()) return false;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i].manifold != after[i].manifold || before[i].points.size() != after[i].points.size())
      return false;
    for (size_t j = 0; j < before[i].points.size(); ++j) {
      const btManifoldPoint& p = before[i].points[j];
      const btManifoldPoint& q = after[i].points[j];
      // A point aged 7 before the pass must come out aged 8; a newly made point fails this.
      if (q.m_lifeTime != p.m_lifeTime + 1 || !SamePoint(p, q)) return false;
    }
  }
  // Two snapshots without points also match, so a pair whose bounds overlap without contact can
  // settle too.
  return true;
}

// What a pass does to points it finds again: it refreshes them, which ages each by one step.
void Age(btCollisionAlgorithm& algorithm) {
  btManifoldArray manifolds;
  algorithm.getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i)
    for (int j = 0; j < manifolds[i]->getNumContacts(); ++j) ++manifolds[i]->getContactPoint(j).m_lifeTime;
}

}  // namespace

void RestingContacts::Process(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  btCollisionAlgorithm* algorithm = pair.m_algorithm;
  // The algorithm is null until a first pass creates it, so a new pair always starts with an
  // ordinary pass.
  const bool resting = enabled_ && algorithm && info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE &&
                       ((Asleep(a) && Fixed(b)) || (Asleep(b) && Fixed(a)));
  if (!resting) {
    // Once the body wakes, the pair has to prove itself again after it next falls asleep.
    if (algorithm && !settled_.empty()) settled_.erase(algorithm);
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  // A freed algorithm's address can be reused for another pair, so the objects must match as well
  // as the key.
  if (auto it = settled_.find(algorithm); it != settled_.end() && it->second.a == a && it->second.b == b) {
    Age(*algorithm);
    return;
  }
  std::vector<ManifoldCopy> before = CopyOf(*algorithm);
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  // The snapshot is compared only if the pair still holds the algorithm it was taken from.
  if (pair.m_algorithm == algorithm && OnlyAged(before, CopyOf(*algorithm))) {
    settled_[algorithm] = {a, b};
  } else {
    settled_.erase(algorithm);
  }
}

}  // namespace engine

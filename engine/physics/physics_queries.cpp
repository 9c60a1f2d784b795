/*
 * Casts rays through the Bullet world and reports at most one hit for each collider, nearest
 * first. RaycastAll brings Bullet in line with the scene, gathers raw hits through CollectAll,
 * then filters and sorts them; Raycast does the same work and keeps only the front one.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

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
    // For a compound, Bullet puts the child index in m_triangleIndex. Without shape info the index
    // is -1, and ColliderAt falls back to the single collider or the only child.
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
  // Written as !(x > 0), the distance test also turns away NaN, and one non-finite coordinate
  // spoils the whole sum.
  if (dir == Vector3{} || !(maxDistance > 0) || !std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z))
    return out;
  // A delta of 0 picks up moved transforms but leaves pending forces for the next step. The boxes
  // are refreshed after it, because the ray test finds its candidates by them.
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
    // The fraction is of the clamped length: with an infinite maxDistance, 0.001 means 100 units.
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
    // A collider can be hit more than once; a nearer hit takes over its slot, so the indices in
    // seen stay valid.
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

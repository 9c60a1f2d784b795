/*
 * Forwards ray casts and gravity to the current PhysicsWorld, which is looked up on each call and
 * not kept, with a fallback when there is none.
 */
#include "engine/physics/physics.h"

#include "engine/physics/physics_world.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // With no world, hit is left as the caller passed it.
  return w && w->Raycast(ray, maxDistance, hit, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, bool hitTriggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->RaycastAll(ray, maxDistance, hitTriggers) : std::vector<RaycastHit>{};
}

Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->gravity() : Vector3{0, -9.81f, 0};
}

void Physics::SetGravity(Vector3 gravity) {
  // With no world the value is dropped, not saved for a later one.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(gravity);
}

}  // namespace engine

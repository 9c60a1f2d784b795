/*
 * Stores a sphere's centre and radius and reports accepted changes through ShapeChanged.
 */
#include "engine/physics/sphere_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

void SphereCollider::SetCenter(Vector3 center) {
  center_ = center;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  // Written as a negated test so NaN is refused too; zero passes.
  if (!(radius >= 0) || !std::isfinite(radius)) {
    Log::Error("SphereCollider radius must not be negative on " + name());
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

}  // namespace engine

/*
 * Stores the box's dimensions and reports each accepted change through ShapeChanged().
 */
#include "engine/physics/box_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

void BoxCollider::SetCenter(Vector3 center) {
  center_ = center;
  ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
  // The negated comparison also refuses NaN, and the sum catches infinity; zero is accepted.
  if (!(size.x >= 0 && size.y >= 0 && size.z >= 0) || !std::isfinite(size.x + size.y + size.z)) {
    Log::Error("BoxCollider size must not be negative on " + name());
    return;
  }
  size_ = size;
  ShapeChanged();
}

}  // namespace engine

/*
 * Stores the capsule's dimensions, refusing bad values before anything changes, and reports each
 * accepted change through ShapeChanged().
 */
#include "engine/physics/capsule_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

void CapsuleCollider::SetCenter(Vector3 center) {
  center_ = center;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  if (!(radius >= 0) || !std::isfinite(radius)) {
    Log::Error("CapsuleCollider radius must not be negative on " + name());
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  // The radius is not consulted: height 0.6 with radius 0.5 is stored as given and becomes a
  // sphere when the shape is built.
  if (!(height >= 0) || !std::isfinite(height)) {
    Log::Error("CapsuleCollider height must not be negative on " + name());
    return;
  }
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  // The shape builder indexes a three-element array with this axis.
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider direction must be 0, 1 or 2 on " + name());
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

}  // namespace engine

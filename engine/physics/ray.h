// A half-line in world space, as cast by Physics::Raycast and built by Camera::ScreenPointToRay.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};  // callers may pass any length; the engine normalises it

  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction.Normalized() * distance; }
};

}  // namespace engine

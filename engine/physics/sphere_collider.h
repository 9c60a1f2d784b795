// A sphere collider of `radius` around `center`; non-uniform scale uses the largest axis.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);
  float radius() const { return radius_; }
  void SetRadius(float radius);  // negative values are refused with a log error

 private:
  Vector3 center_{};
  float radius_ = 0.5f;
};

}  // namespace engine

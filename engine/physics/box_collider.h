// A box collider: `size` in the object's local units around `center`.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);
  Vector3 size() const { return size_; }
  void SetSize(Vector3 size);  // negative components are refused with a log error

 private:
  Vector3 center_{};
  Vector3 size_{1, 1, 1};
};

}  // namespace engine

// A capsule collider: `height` is the full length including both caps, along `direction`
// (0 = x, 1 = y, 2 = z axis of the object); a height below twice the radius makes a sphere.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);
  float radius() const { return radius_; }
  void SetRadius(float radius);  // negative values are refused with a log error
  float height() const { return height_; }
  void SetHeight(float height);  // negative values are refused with a log error
  int direction() const { return direction_; }
  void SetDirection(int axis);  // 0, 1 or 2; others are refused with a log error

 private:
  Vector3 center_{};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine

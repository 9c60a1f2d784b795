// What OnCollisionEnter/Exit receive: the other side of the contact. Valid only during the call.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point;         // world position on the other collider's surface
  Vector3 normal;        // points from the other collider towards the receiver
  float separation = 0;  // negative while the shapes overlap, metres
};

struct Collision {
  Collider* collider = nullptr;        // the other collider
  Rigidbody* rigidbody = nullptr;      // its attached rigid body, or null for a static collider
  GameObject* gameObject = nullptr;    // the other collider's object
  Transform* transform = nullptr;      // that object's transform
  Vector3 relativeVelocity;            // the other side's velocity minus the receiver's, m/s
  std::vector<ContactPoint> contacts;  // empty on exit
};

}  // namespace engine

// Queries of the running engine's physics world: ray casts and gravity.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/physics/ray.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;    // the collider's attached rigid body, or null
  GameObject* gameObject = nullptr;  // the collider's object
  Transform* transform = nullptr;    // that object's transform
  Vector3 point;                     // world position, metres
  Vector3 normal;                    // surface normal at the point
  float distance = 0;                // from the ray's origin, metres
};

class Physics {
 public:
  static constexpr float kInfinity = 1e30f;

  // The nearest collider along the ray within maxDistance metres. Colliders that are disabled or
  // on inactive objects are never hit; triggers only when hitTriggers. False with no engine.
  static bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers = true);
  static bool Raycast(const Ray& ray, RaycastHit& hit) { return Raycast(ray, kInfinity, hit); }
  // Every collider along the ray within maxDistance, nearest first, each collider once.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            bool hitTriggers = true);

  static Vector3 gravity();  // m/s², default (0, -9.81, 0)
  static void SetGravity(Vector3 gravity);
};

}  // namespace engine

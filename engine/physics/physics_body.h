// Internal to engine/physics/*.cpp: the Bullet side of one collision object and conversions.
// Nothing outside this folder includes it, so Bullet stays out of every public header.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;

inline btVector3 ToBt(Vector3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return Quaternion{static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
                    static_cast<float>(q.w())}
      .Normalized();
}

// One collider that gave a Bullet object a shape: the compound's child at the same index.
struct PhysicsChild {
  Collider* collider = nullptr;             // null once the collider has left the world
  Vector3 scale;                            // the lossy scale its shape was built with
  unsigned long long version = 0;           // its transform's version at the last sync
  btTransform offset;                       // the collider's centre in its own object's frame
  std::unique_ptr<btTriangleMesh> mesh;     // owned triangles of a static mesh shape, or null
  std::unique_ptr<btCollisionShape> shape;  // after mesh: freed before the triangles it uses
};

// One Bullet collision object: a rigid body with the compound of its solid colliders, or one
// static collider, or one trigger collider (which follows its transform, and counts as part of its
// attached rigid body for the contact rules). Its shape is always a compound, so that collider
// centres and child offsets are plain child transforms.
struct PhysicsBody {
  Rigidbody* rigidbody = nullptr;  // simulated (rigid entry) or attached (trigger entry)
  Collider* single = nullptr;      // static or trigger entry: its one collider
  bool isRigid = false;            // the entry of rigidbody itself
  bool isTrigger = false;
  std::vector<Collider*> requested;    // the colliders it was made from
  std::vector<PhysicsChild> children;  // those that gave a shape, in child-shape order
  bool built = false;
  std::unique_ptr<btCompoundShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for rigid entries
  btRigidBody* body = nullptr;                // object, when it is a rigid body
  unsigned long long version = 0;             // the transform version the Bullet pose was last synced with
  int depth = 0;                              // hierarchy depth, so that parents write back first

  // The collider that a contact point or ray hit names, from the compound child index.
  Collider* ColliderAt(int childIndex) const {
    if (single) return single;
    if (childIndex >= 0 && childIndex < static_cast<int>(children.size()))
      return children[childIndex].collider;
    return children.size() == 1 ? children[0].collider : nullptr;
  }
};

// The entry a Bullet collision object was made for.
inline PhysicsBody* EntryOf(const btCollisionObject* o) {
  return static_cast<PhysicsBody*>(o->getUserPointer());
}

}  // namespace engine

// Internal to engine/physics/*.cpp: builds the Bullet shape of a collider at a given scale.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/physics_body.h"

namespace engine {

class Collider;

struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;          // null when the collider has no volume to give
  std::unique_ptr<btTriangleMesh> mesh;             // owned triangles of a static mesh shape
  btTransform offset = btTransform::getIdentity();  // the collider's centre in its object's frame
};

// `scale` is the collider's lossy scale; `convexOnly` for colliders that belong to a rigid body.
BuiltShape BuildColliderShape(const Collider& collider, Vector3 scale, bool convexOnly);

}  // namespace engine

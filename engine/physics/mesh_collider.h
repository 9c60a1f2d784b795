// A collider from a triangle list in the object's local units. Static colliders keep the exact
// triangles; a collider that belongs to a Rigidbody (or has `convex` set) uses the convex hull of
// the vertices, since Bullet moves only convex shapes well.
#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  // indices: three per triangle into vertices; an index out of range is refused with a log error.
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  bool convex() const { return convex_; }
  void SetConvex(bool convex);

 private:
  std::vector<Vector3> vertices_;
  std::vector<int> indices_;
  bool convex_ = false;
};

}  // namespace engine

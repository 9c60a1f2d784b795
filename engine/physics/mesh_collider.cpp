/*
 * Checks a whole mesh before storing any of it, so a refused one leaves the previous mesh in
 * place, and reports accepted changes through ShapeChanged().
 */
#include "engine/physics/mesh_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
  if (indices.size() % 3 != 0) {
    Log::Error("MeshCollider indices must come in threes on " + name());
    return;
  }
  for (int i : indices) {
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
      Log::Error("MeshCollider index out of range on " + name());
      return;
    }
  }
  for (Vector3 v : vertices) {
    // One NaN or infinite component makes the sum non-finite, so a single test covers all three.
    if (!std::isfinite(v.x + v.y + v.z)) {
      Log::Error("MeshCollider vertices must be finite on " + name());
      return;
    }
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  // Setting the same value again must not cost a rebuild.
  if (convex == convex_) return;
  convex_ = convex;
  ShapeChanged();
}

}  // namespace engine

/*
 * Builds a Bullet shape from a collider's description, choosing the builder by the collider's
 * concrete type. The scale is baked into the dimensions and the centre, so the pose applied later
 * needs only rotation and position. Sizes use the absolute scale, since a mirrored axis would give
 * negative lengths, while centres and mesh vertices keep its sign.
 */
#include "engine/physics/collider_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

namespace {
// Bullet pads convex shapes with a margin; props are small, so keep it well inside them.
constexpr float kMaxMargin = 0.04f;
// Floor for half extents and radii, so a zero size or scale still gives a usable primitive.
constexpr float kMinExtent = 1e-3f;

Vector3 Abs(Vector3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxOf(Vector3 v) {
  return std::max({v.x, v.y, v.z});
}

BuiltShape Box(const BoxCollider& c, Vector3 scale) {
  BuiltShape out;
  Vector3 half = Abs(Vector3::Scale(c.size(), scale)) * 0.5f;
  half = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)};
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // A thin box gets a thinner margin: half extents (0.5, 0.5, 0.02) give 0.005 instead of 0.04.
  box->setMargin(std::min(kMaxMargin, 0.25f * std::min({half.x, half.y, half.z})));
  out.shape = std::move(box);
  out.offset.setOrigin(ToBt(Vector3::Scale(c.center(), scale)));
  return out;
}

BuiltShape Sphere(const SphereCollider& c, Vector3 scale) {
  BuiltShape out;
  // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 3) becomes
  // 1.5.
  out.shape = std::make_unique<btSphereShape>(std::max(c.radius() * MaxOf(Abs(scale)), kMinExtent));
  out.offset.setOrigin(ToBt(Vector3::Scale(c.center(), scale)));
  return out;
}

BuiltShape Capsule(const CapsuleCollider& c, Vector3 scale) {
  BuiltShape out;
  Vector3 s = Abs(scale);
  float axisScale[3] = {s.x, s.y, s.z};
  int d = c.direction();
  // These are the two axes other than d: for d = 1 they are 2 and 0.
  float across = std::max(axisScale[(d + 1) % 3], axisScale[(d + 2) % 3]);
  float radius = std::max(c.radius() * across, kMinExtent);
  // Bullet wants the distance between the cap centres, not the full height: height 2 with radius
  // 0.5 gives 1. The clamp at 0 leaves a sphere.
  float cylinder = std::max(0.0f, c.height() * axisScale[d] - 2 * radius);
  if (d == 0) {
    out.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
  } else if (d == 2) {
    out.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
  } else {
    out.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
  }
  out.offset.setOrigin(ToBt(Vector3::Scale(c.center(), scale)));
  return out;
}

BuiltShape Mesh(const MeshCollider& c, Vector3 scale, bool convexOnly) {
  BuiltShape out;
  const auto& vertices = c.vertices();
  if (vertices.empty()) return out;
  const auto& indices = c.indices();
  // Without indices there are no triangles to keep, so the vertices alone make a hull.
  if (convexOnly || c.convex() || indices.empty()) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false skips the bounding box update for each point; recalcLocalAabb() does it once
    // after the loop.
    for (Vector3 v : vertices) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.005f);
    out.shape = std::move(hull);
    return out;
  }
  // The triangle shape refers to this mesh without owning it, so the mesh must be kept as long as
  // the shape is in use.
  out.mesh = std::make_unique<btTriangleMesh>();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    // MeshCollider::SetMesh has already checked these indices against the vertex count.
    out.mesh->addTriangle(ToBt(Vector3::Scale(vertices[indices[i]], scale)),
                          ToBt(Vector3::Scale(vertices[indices[i + 1]], scale)),
                          ToBt(Vector3::Scale(vertices[indices[i + 2]], scale)));
  }
  out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
  return out;
}
}  // namespace

BuiltShape BuildColliderShape(const Collider& collider, Vector3 scale, bool convexOnly) {
  if (auto* b = dynamic_cast<const BoxCollider*>(&collider)) return Box(*b, scale);
  if (auto* s = dynamic_cast<const SphereCollider*>(&collider)) return Sphere(*s, scale);
  if (auto* c = dynamic_cast<const CapsuleCollider*>(&collider)) return Capsule(*c, scale);
  if (auto* m = dynamic_cast<const MeshCollider*>(&collider)) return Mesh(*m, scale, convexOnly);
  // Another collider type gives a null shape, which callers must check for.
  return {};
}

}  // namespace engine

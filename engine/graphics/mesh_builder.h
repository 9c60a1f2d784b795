// Builds triangle meshes in code: boxes, lathed bodies, ellipsoids, tubes and rings, each with a
// vertex colour, so every prop is made of a few coloured parts and no asset file is needed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

struct MeshVertex {
  float position[3];
  float normal[3];
  float color[4];  // rgb, and a = how shiny the surface is (0 matte, 1 glossy)
  float uv[2];
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  Vector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  void ComputeBounds();
};

class MeshBuilder {
 public:
  // Every part added from now on is moved by this matrix (default identity).
  void SetTransform(const Matrix4x4& m) { transform_ = m; }
  void ResetTransform() { transform_ = Matrix4x4(); }

  void Box(Vector3 center, Vector3 size, Color color, float shine = 0.1f);
  // A body of revolution around y: profile points (radius, y) from bottom to top; colorAt gives
  // the colour of a ring by its y. Closed with flat caps where the radius is not zero.
  void Lathe(const std::vector<Vector2>& profile, int segments, const std::function<Color(float y)>& colorAt,
             float shine);
  void Ellipsoid(Vector3 center, Vector3 radii, Color color, float shine = 0.2f, int rings = 12,
                 int segments = 18, float noise = 0);
  void Cylinder(Vector3 from, Vector3 to, float radius, Color color, float shine = 0.3f, int segments = 16);
  // A tube along a path with a radius at each point (tails, bananas), closed at both ends.
  void Tube(const std::vector<Vector3>& path, const std::vector<float>& radii,
            const std::function<Color(float t)>& colorAt, float shine = 0.2f, int segments = 12);
  void Triangle(Vector3 a, Vector3 b, Vector3 c, Color color, float shine = 0.3f);  // both sides
  // A flat ring in the xy plane facing -z (towards a camera looking along +z).
  void Ring(Vector3 center, float inner, float outer, Color color, int segments = 40);
  void Disc(Vector3 center, float radius, Color color, int segments = 32);  // in the xz plane, facing up

  MeshData Take();

 private:
  uint32_t Vertex(Vector3 p, Vector3 n, Color c, float shine, Vector2 uv = {});
  void Tri(uint32_t a, uint32_t b, uint32_t c) { data_.indices.insert(data_.indices.end(), {a, b, c}); }
  Matrix4x4 transform_;
  MeshData data_;
};

}  // namespace engine

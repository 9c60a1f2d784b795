// Builds triangle meshes in code: boxes, lathed bodies, ellipsoids, tubes and rings, each with a
// vertex colour and a surface kind, so every prop is made of a few parts of paint, metal, glass
// or print and no asset file is needed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

// What a part is made of. The renderer paints each kind with detail of its own, worked out from
// the part's uv and its position in the mesh: no image files. Glass and clear plastic let light
// through and are drawn after everything solid.
enum class Surface : uint8_t {
  Paint,         // smooth painted or dyed stuff, the default
  Wood,          // grain along the part's y, rings across it
  BrushedMetal,  // fine streaks around the part (uv.x), a sharp highlight
  Rubber,        // dark, matte, finely pitted (a belt)
  PrintedLabel,  // a printed wrap: the colour, a light wave band and lines of small print
  Glass,         // see-through, glossy, brighter at grazing angles
  ClearPlastic,  // see-through, a softer gloss
  Plastic,       // opaque plastic: a soft sheen
  Skin,          // fruit: fine speckles and a waxy sheen
  Fur,           // short grey hair: streaked and matte
  Plaster,       // a wall: faint blotches
  Planks,        // a floor of planks across x, each its own tone, with grain
  Glow,          // gives light of its own (a window, a lamp): never shaded
  Fabric,        // a woven rug or cloth: a fine weave, no gloss
  Ceramic,       // glazed: smooth with a bright highlight
  Cardboard,     // brown board with faint fluting
};
inline constexpr int kSurfaceKinds = 16;
inline bool IsSeeThrough(Surface s) {
  return s == Surface::Glass || s == Surface::ClearPlastic;
}

// A run of a mesh's triangles that are all of one surface.
struct SurfaceRange {
  Surface surface;
  size_t start;  // first index
  size_t count;  // indices
};

struct MeshVertex {
  float position[3];
  float normal[3];
  float color[4];  // rgb, and a = how shiny the surface is (0 matte, 1 glossy)
  float uv[2];
  float surface;  // a Surface, as a float for the vertex stream
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  // Every triangle, grouped by surface; the see-through ones (glass, clear plastic) come last,
  // from translucentStart.
  std::vector<uint32_t> indices;
  std::vector<SurfaceRange> ranges;
  size_t translucentStart = 0;
  Vector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  void ComputeBounds();
  bool HasTranslucent() const { return translucentStart < indices.size(); }
};

class MeshBuilder {
 public:
  // Every part added from now on is moved by this matrix (default identity).
  void SetTransform(const Matrix4x4& m) { transform_ = m; }
  void ResetTransform() { transform_ = Matrix4x4(); }
  // Every part added from now on is of this surface (default Paint).
  void SetSurface(Surface s) { surface_ = s; }
  Surface surface() const { return surface_; }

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
  // A band round y from y0 to y1 (a label wrap), radius r0 at the bottom and r1 at the top, with
  // uv running 0 to 1 round it and up it, so that a printed surface lays its print out on it.
  void Band(float y0, float y1, float r0, float r1, Color color, float shine = 0.3f, int segments = 28);
  // A flat panel at `center` spanning center +- right and +- up, facing right x up, uv 0 to 1
  // across it (a label on a box's face).
  void Panel(Vector3 center, Vector3 right, Vector3 up, Color color, float shine = 0.3f);
  // A prism: a closed outline in the xz plane (counter-clockwise seen from above) swept from y0 to
  // y1, its sides smooth where the outline turns gently, with flat caps. uv.x runs round it (0
  // to 1), uv.y is the height in metres.
  void Extrude(const std::vector<Vector2>& outline, float y0, float y1, Color color, float shine = 0.3f);
  void Triangle(Vector3 a, Vector3 b, Vector3 c, Color color, float shine = 0.3f);  // both sides
  // A flat ring in the xy plane facing -z (towards a camera looking along +z).
  void Ring(Vector3 center, float inner, float outer, Color color, int segments = 40);
  void Disc(Vector3 center, float radius, Color color, int segments = 32);  // in the xz plane, facing up

  MeshData Take();

 private:
  uint32_t Vertex(Vector3 p, Vector3 n, Color c, float shine, Vector2 uv = {});
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    std::vector<uint32_t>& list = bySurface_[static_cast<size_t>(surface_)];
    list.insert(list.end(), {a, b, c});
  }
  Matrix4x4 transform_;
  Surface surface_ = Surface::Paint;
  MeshData data_;
  std::vector<uint32_t> bySurface_[kSurfaceKinds];
};

}  // namespace engine

// The registries of meshes and sprites made in code: the unit primitives come built in, recipes fit
// a box collider only when they say so, fallback words are tried in order, and a name without a
// recipe is a marked crate or a plain tile.
#include "engine/graphics/mesh_recipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/graphics/sprite_recipes.h"

namespace engine {
namespace {

Vector3 Size(const MeshData& d) {
  return d.boundsMax - d.boundsMin;
}

// A recipe that takes the collider's box when it gets one and falls back to side otherwise. The
// size of the result therefore tells which happened: with a side of 0.1 and a box of 2, a width of
// 0.1 means no box arrived.
MeshRecipe Cube(float side, MeshStyle style = {}) {
  return {.surface =
              [side](MeshBuilder& b, Vector3 box) {
                b.Box({0, 0, 0}, box.x > 0 ? box : Vector3{side, side, side}, Color::White());
              },
          .style = style};
}

TEST(MeshRecipesTest, PrimitivesAreBuiltInAndBoxesFitTheirCollider) {
  MeshRecipes meshes;
  for (const char* name : {"Sphere", "Cube", "Box", "Cylinder", "Capsule", "Plane", "Quad"}) {
    BuiltMesh m = meshes.Build(name);
    EXPECT_EQ(m.resolvedName, name);
    EXPECT_FALSE(m.surface.indices.empty()) << name;
    // A built mesh has two parts, and the primitives put all their triangles in surface.
    EXPECT_TRUE(m.frame.indices.empty()) << name;
  }
  EXPECT_NEAR(Size(meshes.Build("Box").surface).x, 1.0f, 1e-4f);
  // Three different sides, so that a swapped axis would show.
  Vector3 fitted = Size(meshes.Build("Box", {0.2f, 0.3f, 0.4f}).surface);
  EXPECT_NEAR(fitted.y, 0.3f, 1e-4f);
  EXPECT_NEAR(fitted.z, 0.4f, 1e-4f);
  EXPECT_NEAR(Size(meshes.Build("Box", {0.2f, 0, 0.4f}).surface).y, 1.0f, 1e-4f) << "a flat box is no fit";
  EXPECT_NEAR(Size(meshes.Build("Sphere", {3, 3, 3}).surface).x, 1.0f, 1e-4f) << "spheres fit no box";
  EXPECT_FALSE(meshes.Build("Plane").style.castsShadow);
}

TEST(MeshRecipesTest, ARecipeGetsTheColliderOnlyWhenItFitsOne) {
  MeshRecipes meshes;
  meshes.Register("Loose", Cube(0.1f));
  meshes.Register("Fitted", Cube(0.1f, {.fitsBoxCollider = true}));
  // The recipe would take any box it was given, so 0.1 shows that Build withheld the collider for
  // want of the flag.
  EXPECT_NEAR(Size(meshes.Build("Loose", {2, 2, 2}).surface).x, 0.1f, 1e-4f);
  EXPECT_NEAR(Size(meshes.Build("Fitted", {2, 2, 2}).surface).x, 2.0f, 1e-4f);
  ASSERT_NE(meshes.Resolve("Fitted"), nullptr);
  EXPECT_TRUE(meshes.Resolve("Fitted")->style.fitsBoxCollider);
}

TEST(MeshRecipesTest, UnknownNamesTakeTheFirstFallbackWordAndWarnOnce) {
  MeshRecipes meshes;
  meshes.Register("Small", Cube(0.1f));
  meshes.Register("Large", Cube(2.0f));
  // Added first but naming no recipe, so it must be passed over and not end the search.
  meshes.AddFallbackWord("huge", "NotRegistered");
  // In capitals because matching ignores case: it is found in "BigTinyThing", where it wins over
  // "big" by having been added earlier, although it comes later in the name.
  meshes.AddFallbackWord("TINY", "Small");
  meshes.AddFallbackWord("big", "Large");
  LogCapture log;
  EXPECT_EQ(meshes.Build("BigTinyThing").resolvedName, "Small");  // words in the order added
  EXPECT_EQ(meshes.Build("a big one").resolvedName, "Large");
  EXPECT_EQ(meshes.Build("HugeBig").resolvedName, "Large");  // a word whose recipe is missing is skipped
  EXPECT_EQ(meshes.Build("Teapot").resolvedName, "Crate");
  // Resolve follows fallback words to the stored recipe but gives null where Build would draw the
  // crate, so a caller can tell the two cases apart.
  EXPECT_EQ(meshes.Resolve("Teapot"), nullptr);
  EXPECT_EQ(meshes.Resolve("a big one"), meshes.Resolve("Large"));
  EXPECT_FALSE(meshes.Build("Teapot").surface.indices.empty());
  EXPECT_TRUE(log.Contains("No mesh named \"a big one\"; drawing Large", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("No mesh named \"Teapot\"; drawing a crate", LogLevel::Warning));
  int teapotLines = 0;
  // Adds one for each line that mentions the name. Two builds and one Resolve asked for it above,
  // and just one line may result.
  for (const LogLine& l : log.Lines()) teapotLines += l.text.find("Teapot") != std::string::npos;
  EXPECT_EQ(teapotLines, 1);
}

// The renderer draws a mesh a surface at a time, the see-through ones after everything solid: a
// mesh's triangles come grouped by surface, solid ones first, and none is lost or doubled.
TEST(MeshBuilderTest, TrianglesComeInOneRunASurfaceWithTheSeeThroughOnesLast) {
  MeshBuilder b;
  // A surface applies to the shapes added after it, until the next call. Glass is set twice with
  // metal in between, so its triangles arrive in two pieces that Take has to join.
  b.SetSurface(Surface::Glass);
  b.Box({0, 0, 0}, {1, 1, 1}, Color::White());  // 12 triangles
  b.SetSurface(Surface::BrushedMetal);
  b.Cylinder({0, 0, 0}, {0, 1, 0}, 0.5f, Color::White());
  b.SetSurface(Surface::Glass);
  b.Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color::White());  // 2 triangles, both sides
  b.SetSurface(Surface::Paint);
  b.Box({0, 2, 0}, {1, 1, 1}, Color::White());
  MeshData d = b.Take();
  ASSERT_EQ(d.ranges.size(), 3u);
  EXPECT_EQ(d.ranges[0].surface, Surface::Paint);
  EXPECT_EQ(d.ranges[1].surface, Surface::BrushedMetal);
  EXPECT_EQ(d.ranges[2].surface, Surface::Glass);
  // The box's 12 triangles and the later 2 make 14, or 42 indices.
  EXPECT_EQ(d.ranges[2].count, (12 + 2) * 3u);
  EXPECT_EQ(d.translucentStart, d.ranges[2].start);
  EXPECT_TRUE(d.HasTranslucent());
  // Each run must start where the one before ended, which rules out gaps and overlaps; the last
  // check shows that together they cover the whole index list.
  size_t next = 0;
  for (const SurfaceRange& r : d.ranges) {
    EXPECT_EQ(r.start, next) << "runs follow one another";
    // The surface is stored as a number on each vertex, and each index in a run must lead to a
    // vertex of that run's surface. A vertex therefore cannot be shared between two surfaces.
    for (size_t i = r.start; i < r.start + r.count; ++i)
      EXPECT_EQ(static_cast<Surface>(static_cast<int>(d.vertices[d.indices[i]].surface)), r.surface);
    next += r.count;
  }
  EXPECT_EQ(next, d.indices.size());
  // A builder with no shapes still gives a mesh, one without a see-through part.
  EXPECT_FALSE(MeshBuilder().Take().HasTranslucent());
}

// Printed wraps and panels lay their print out on uv 0 to 1; prisms are closed and face outwards.
TEST(MeshBuilderTest, BandsAndPanelsSpanTheirUvAndPrismsFaceOutwards) {
  MeshBuilder b;
  b.Band(-0.05f, 0.05f, 0.03f, 0.03f, Color::Red());
  MeshData band = b.Take();
  // Each starts at the opposite end of the range, so they finish at 0 and 1 only if some vertex
  // really has those values.
  float lo = 1, hi = 0;
  for (const MeshVertex& v : band.vertices) {
    lo = std::min({lo, v.uv[0], v.uv[1]});
    hi = std::max({hi, v.uv[0], v.uv[1]});
    // The distance from the y axis, so the whole band lies on a cylinder of radius 0.03.
    EXPECT_NEAR(std::hypot(v.position[0], v.position[2]), 0.03f, 1e-5f);
  }
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 1.0f);
  b.Panel({0, 0, 0.1f}, {0.2f, 0, 0}, {0, 0.1f, 0}, Color::White());
  // Take leaves the builder empty for the next shape, so the panel's count is its own 4 vertices
  // and none of the band's.
  MeshData panel = b.Take();
  ASSERT_EQ(panel.vertices.size(), 4u);
  // The side vectors run along x and y, and their cross product points along +z.
  EXPECT_FLOAT_EQ(panel.vertices[0].normal[2], 1.0f);
  EXPECT_FLOAT_EQ(panel.vertices[2].uv[0], 1.0f);
  EXPECT_FLOAT_EQ(panel.vertices[2].uv[1], 1.0f);
  // A square outline either way round: every side normal points away from the middle.
  for (bool clockwise : {false, true}) {
    std::vector<Vector2> square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (clockwise) std::reverse(square.begin(), square.end());
    b.Extrude(square, 0, 2, Color::White());
    MeshData prism = b.Take();
    Vector3 s = Size(prism);
    EXPECT_NEAR(s.x, 2, 1e-5f);
    // The outline lies in x and z, and the extrusion runs along y from 0 to 2.
    EXPECT_NEAR(s.y, 2, 1e-5f);
    for (const MeshVertex& v : prism.vertices) {
      if (std::fabs(v.normal[1]) > 0.5f) continue;  // the caps
      // The dot product of normal and position, seen from above, is positive when a side faces
      // away from the axis. On the side at x = 1 the normal (1, 0) gives 1; facing inwards it
      // would give -1.
      EXPECT_GT(v.normal[0] * v.position[0] + v.normal[2] * v.position[2], 0)
          << (clockwise ? "clockwise" : "");
    }
  }
}

TEST(MeshRecipesTest, RegisteringANameAgainReplacesItsRecipeAndKeepsItsPlace) {
  MeshRecipes meshes;
  const size_t builtIn = meshes.Names().size();
  meshes.Register("Thing", Cube(0.1f));
  meshes.Register("Other", Cube(0.1f));
  meshes.Register("Thing", Cube(0.5f));
  // Three registrations but two names, since the second "Thing" takes over the first one's entry.
  ASSERT_EQ(meshes.Names().size(), builtIn + 2);
  EXPECT_EQ(meshes.Names()[builtIn], "Thing");
  EXPECT_NEAR(Size(meshes.Build("Thing").surface).x, 0.5f, 1e-4f);
}

TEST(SpriteRecipesTest, RegisteredSpritesArePaintedAndOthersAreATile) {
  SpriteRecipes sprites;
  // Centre and radius are fractions of the sprite, so the dot covers the middle and leaves the
  // corners unpainted.
  sprites.Register("Dot", [](SpritePainter& p) { p.Fill(CircleShape(0.5f, 0.5f, 0.25f), Color::Red()); });
  SpriteImage dot = sprites.Paint("Dot");
  ASSERT_EQ(dot.width, SpriteRecipes::kSize);
  ASSERT_EQ(dot.rgba.size(), static_cast<size_t>(dot.width * dot.height * 4));
  EXPECT_TRUE(dot.known);
  // Rows follow one another at four bytes a pixel. In a 64 by 64 image the middle would be (32 *
  // 64 + 32) * 4 = 8320; the red, green, blue and alpha bytes start there.
  const size_t centre = (static_cast<size_t>(dot.height / 2) * dot.width + dot.width / 2) * 4;
  EXPECT_EQ(dot.rgba[centre], 255);
  EXPECT_EQ(dot.rgba[centre + 1], 0);
  EXPECT_EQ(dot.rgba[centre + 3], 255);
  EXPECT_EQ(dot.rgba[3], 0) << "the corner stays clear";
  SpriteImage tile = sprites.Paint("Unknown");
  EXPECT_FALSE(tile.known);
  // An unknown name still gives an image, and known is what sets it apart. The offset was worked
  // out from dot, so this relies on both sprites having the same size.
  EXPECT_EQ(tile.rgba[centre + 3], 255);
  EXPECT_TRUE(sprites.Has("Dot"));
  EXPECT_FALSE(sprites.Has("Unknown"));
}

}  // namespace
}  // namespace engine

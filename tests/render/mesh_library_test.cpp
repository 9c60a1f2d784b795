/*
 * Builds meshes by name and checks their geometry, size and drawing style without a renderer. The
 * tests compare the bounds stored in the mesh data with expected collider sizes, and use a log
 * capture to see how names outside the library are resolved and reported.
 */
#include "engine/render/mesh_library.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

Vector3 Size(const MeshData& d) {
  return d.boundsMax - d.boundsMin;
}

TEST(MeshLibraryTest, EveryKnownMeshHasTrianglesWithValidIndices) {
  for (const std::string& name : MeshLibrary::KnownNames()) {
    LibraryMesh m = MeshLibrary::Build(name);
    EXPECT_EQ(m.resolvedName, name);
    ASSERT_FALSE(m.data.indices.empty()) << name;
    EXPECT_EQ(m.data.indices.size() % 3, 0u) << name;
    // An index at or past the vertex count would read outside the vertex data when drawn; the
    // assert stops at the first one instead of reporting thousands.
    for (uint32_t i : m.data.indices) ASSERT_LT(i, m.data.vertices.size()) << name;
  }
}

// The props are drawn around their collider's centre, at the collider's size, so they rest on
// the belt instead of sinking into it or floating above it.
TEST(MeshLibraryTest, PropsMatchTheirCollidersWithinAFewMillimetres) {
  struct Row {
    const char* name;
    Vector3 size;
  };
  const Row rows[] = {{"SodaCan", {0.066f, 0.12f, 0.066f}},
                      {"OilCan", {0.1f, 0.165f, 0.06f}} /* with its spout */,
                      {"PETBottle", {0.066f, 0.25f, 0.066f}},
                      {"PillBottle", {0.078f, 0.14f, 0.078f}},
                      {"GlassBottle", {0.07f, 0.24f, 0.07f}},
                      {"Apple", {0.09f, 0.10f, 0.09f}},
                      {"Sphere", {1, 1, 1}}};
  // The tolerance is 12 mm on each axis, so a SodaCan 0.066 wide may measure from 0.054 to 0.078.
  // Only the height of the middle is checked, as that decides whether a prop sinks or floats.
  for (const Row& r : rows) {
    MeshData d = MeshLibrary::Build(r.name).data;
    Vector3 s = Size(d);
    EXPECT_NEAR(s.x, r.size.x, 0.012f) << r.name;
    EXPECT_NEAR(s.y, r.size.y, 0.012f) << r.name;
    EXPECT_NEAR(s.z, r.size.z, 0.012f) << r.name;
    Vector3 mid = (d.boundsMin + d.boundsMax) * 0.5f;
    EXPECT_NEAR(mid.y, 0, 0.012f) << r.name << " is not centred on its origin";
  }
}

TEST(MeshLibraryTest, BeltFitsItsBoxColliderAndKeepsItsFrameApart) {
  LibraryMesh belt = MeshLibrary::Build("Belt", {0.6f, 3.0f, 0.04f});
  // Only the belt's own data is measured against the box. Rails merged into it would push the
  // length past 3.0 and fail the check below.
  Vector3 s = Size(belt.data);
  EXPECT_NEAR(s.x, 0.6f, 1e-4f);
  EXPECT_NEAR(s.y, 3.0f, 1e-4f);
  EXPECT_NEAR(s.z, 0.04f, 1e-4f);
  EXPECT_FALSE(belt.frame.indices.empty());
  EXPECT_GT(Size(belt.frame).y, 3.0f);  // the rails run past the rollers
}

// The word may stand anywhere and in another order: bottle_green_glass becomes GlassBottle. Teapot
// matches nothing and ends at Crate.
TEST(MeshLibraryTest, UnknownNamesFallBackByAWordInTheNameAndWarnOnce) {
  LogCapture log;
  EXPECT_EQ(MeshLibrary::Build("BigSodaCan").resolvedName, "SodaCan");
  EXPECT_EQ(MeshLibrary::Build("bottle_green_glass").resolvedName, "GlassBottle");
  EXPECT_EQ(MeshLibrary::Build("RatLeftEar").resolvedName, "Rat");
  EXPECT_EQ(MeshLibrary::Build("Teapot").resolvedName, "Crate");
  MeshLibrary::Build("Teapot");
  EXPECT_TRUE(log.Contains("No mesh named \"Teapot\"; drawing a crate", LogLevel::Warning));
  int teapotLines = 0;
  // The comparison adds 1 for each line that mentions the name, so two builds of Teapot must leave
  // a count of 1.
  for (const LogLine& l : log.Lines()) teapotLines += l.text.find("Teapot") != std::string::npos;
  EXPECT_EQ(teapotLines, 1);
  EXPECT_FALSE(MeshLibrary::Build("Teapot").data.indices.empty());
}

TEST(MeshLibraryTest, MarkersFaceTheCameraUnlitAndCastNoShadow) {
  MeshStyle s = MeshLibrary::Build("HitMarker").style;
  EXPECT_TRUE(s.billboard);
  EXPECT_TRUE(s.unlit);
  EXPECT_FALSE(s.castsShadow);
  // The Rat is the counterpart: it shows that the shadow is switched off for the marker and not
  // for every mesh.
  EXPECT_TRUE(MeshLibrary::Build("Rat").style.castsShadow);
}

}  // namespace
}  // namespace engine

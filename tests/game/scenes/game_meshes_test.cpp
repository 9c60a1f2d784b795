// The game's meshes as the window builds them: every one has triangles, the props match their
// colliders, the belt fits its box and carries props, unknown names find the nearest kind, and
// every mesh and sprite the game's scenes name has a recipe.
#include "game/scenes/game_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh_recipes.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/sprite_recipes.h"
#include "engine/ui/image.h"
#include "game/scenes/build_list.h"
#include "game/scenes/game_ui_scene.h"
#include "game/ui/ui_manager.h"

namespace game::scenes {
namespace {

using engine::BuiltMesh;
using engine::LogCapture;
using engine::LogLevel;
using engine::LogLine;
using engine::MeshData;
using engine::MeshRecipes;
using engine::MeshStyle;
using engine::Vector3;

Vector3 Size(const MeshData& d) {
  return d.boundsMax - d.boundsMin;
}

class GameMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGameMeshes(meshes); }
  MeshRecipes meshes;
};

TEST_F(GameMeshesTest, EveryKnownMeshHasTrianglesWithValidIndices) {
  ASSERT_GE(meshes.Names().size(), 26u);
  for (const std::string& name : meshes.Names()) {
    BuiltMesh m = meshes.Build(name);
    EXPECT_EQ(m.resolvedName, name);
    ASSERT_FALSE(m.surface.indices.empty()) << name;
    EXPECT_EQ(m.surface.indices.size() % 3, 0u) << name;
    for (uint32_t i : m.surface.indices) ASSERT_LT(i, m.surface.vertices.size()) << name;
  }
}

// The props are drawn around their collider's centre, at the collider's size, so they rest on
// the belt instead of sinking into it or floating above it.
TEST_F(GameMeshesTest, PropsMatchTheirCollidersWithinAFewMillimetres) {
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
  for (const Row& r : rows) {
    MeshData d = meshes.Build(r.name).surface;
    Vector3 s = Size(d);
    EXPECT_NEAR(s.x, r.size.x, 0.012f) << r.name;
    EXPECT_NEAR(s.y, r.size.y, 0.012f) << r.name;
    EXPECT_NEAR(s.z, r.size.z, 0.012f) << r.name;
    Vector3 mid = (d.boundsMin + d.boundsMax) * 0.5f;
    EXPECT_NEAR(mid.y, 0, 0.012f) << r.name << " is not centred on its origin";
  }
}

TEST_F(GameMeshesTest, BeltFitsItsBoxColliderKeepsItsFrameApartAndCarriesProps) {
  BuiltMesh belt = meshes.Build("Belt", {0.6f, 3.0f, 0.04f});
  Vector3 s = Size(belt.surface);
  EXPECT_NEAR(s.x, 0.6f, 1e-4f);
  EXPECT_NEAR(s.y, 3.0f, 1e-4f);
  EXPECT_NEAR(s.z, 0.04f, 1e-4f);
  EXPECT_FALSE(belt.frame.indices.empty());
  EXPECT_GT(Size(belt.frame).y, 3.0f);  // the rails run past the rollers
  EXPECT_TRUE(belt.style.fitsBoxCollider);
  EXPECT_TRUE(belt.style.carriesProps);
  EXPECT_EQ(belt.style.texture, engine::kSlatsTexture);
  EXPECT_FALSE(belt.style.castsShadow);
  // Without a collider it has the standard belt's size.
  EXPECT_NEAR(Size(meshes.Build("Belt").surface).y, 2.0f, 1e-4f);
  EXPECT_FALSE(meshes.Build("Rat").style.carriesProps);
}

TEST_F(GameMeshesTest, UnknownNamesFallBackByAWordInTheNameAndWarnOnce) {
  LogCapture log;
  EXPECT_EQ(meshes.Build("BigSodaCan").resolvedName, "SodaCan");
  EXPECT_EQ(meshes.Build("bottle_green_glass").resolvedName, "GlassBottle");
  EXPECT_EQ(meshes.Build("RatLeftEar").resolvedName, "Rat");
  EXPECT_EQ(meshes.Build("Teapot").resolvedName, "Crate");
  meshes.Build("Teapot");
  EXPECT_TRUE(log.Contains("No mesh named \"BigSodaCan\"; drawing SodaCan", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("No mesh named \"Teapot\"; drawing a crate", LogLevel::Warning));
  int teapotLines = 0;
  for (const LogLine& l : log.Lines()) teapotLines += l.text.find("Teapot") != std::string::npos;
  EXPECT_EQ(teapotLines, 1);
  EXPECT_FALSE(meshes.Build("Teapot").surface.indices.empty());
}

// Glass and clear plastic are see-through, so that the pills show in their bottle and the drink
// in its cup; what is only painted is solid.
TEST_F(GameMeshesTest, GlassAndClearPlasticAreSeeThroughAndPaintIsSolid) {
  struct Row {
    const char* name;
    bool seeThrough;
    bool solid;  // has solid parts too (labels, caps, what is inside)
  };
  const Row rows[] = {{"GlassBottle", true, true}, {"PETBottle", true, true},   {"PillBottle", true, true},
                      {"PlasticCup", true, true},  {"GlassShard", true, false}, {"SodaCan", false, true},
                      {"OilCan", false, true},     {"Apple", false, true},      {"Rat", false, true}};
  for (const Row& r : rows) {
    MeshData d = meshes.Build(r.name).surface;
    EXPECT_EQ(d.HasTranslucent(), r.seeThrough) << r.name;
    EXPECT_EQ(d.translucentStart > 0, r.solid) << r.name;
  }
}

// The room and the table are built for the sizes the renderer asks: the room's floor at y = 0 and
// as wide as asked, the table's top at y = 0 with its legs down to the floor.
TEST_F(GameMeshesTest, TheRoomAndTheTableAreBuiltForTheirSizes) {
  ASSERT_TRUE(meshes.Has("Room"));
  ASSERT_TRUE(meshes.Has("Table"));
  MeshData room = meshes.Build("Room", {9, 2.8f, 9}).surface;
  EXPECT_NEAR(room.boundsMin.y, -0.02f, 1e-3f);
  EXPECT_NEAR(room.boundsMax.y, 2.81f, 0.02f);
  EXPECT_NEAR(Size(room).x, 9.02f, 0.03f);
  MeshData table = meshes.Build("Table", {1.2f, 0.75f, 2.6f}).surface;
  EXPECT_NEAR(table.boundsMax.y, 0.0f, 1e-4f);
  EXPECT_NEAR(table.boundsMin.y, -0.75f, 0.01f);
  EXPECT_NEAR(Size(table).x, 1.2f, 1e-3f);
  EXPECT_NEAR(Size(table).z, 2.6f, 1e-3f);
  EXPECT_FALSE(table.HasTranslucent());
}

TEST_F(GameMeshesTest, MarkersFaceTheCameraUnlitAndCastNoShadow) {
  MeshStyle s = meshes.Build("HitMarker").style;
  EXPECT_TRUE(s.billboard);
  EXPECT_TRUE(s.unlit);
  EXPECT_FALSE(s.castsShadow);
  EXPECT_TRUE(meshes.Build("Rat").style.castsShadow);
}

// Whatever the game's scenes and templates name is drawn from a recipe of its own, never from a
// fallback or as the missing-mesh crate.
TEST(GameLooksTest, EveryMeshAndSpriteTheGameNamesHasItsOwnRecipe) {
  engine::Engine e;
  InstallGameScenes(e);
  ASSERT_NE(e.scenes().LoadSceneNow(kARSceneIndex), nullptr);
  e.RunFrames(2);
  ASSERT_NE(e.scenes().LoadSceneNow(kUISceneName, engine::LoadSceneMode::Additive), nullptr);
  e.RunFrames(2);
  ASSERT_NE(UIManager::Instance, nullptr);
  UIManager::Instance->PlaySingleplayer();  // loads "Level" with its prop pools
  e.RunFrames(2);
  for (const char* ball : {"HomingProjectile", "Fakeball"})
    ASSERT_NE(engine::Instantiate(ball, {}, {}), nullptr);

  std::set<std::string> meshNames, spriteNames;
  engine::ForEachObject([&](engine::GameObject& o) {
    for (auto* r : o.GetComponents<engine::MeshRenderer>()) meshNames.insert(r->mesh);
    for (auto* image : o.GetComponents<engine::Image>())
      if (!image->sprite.empty()) spriteNames.insert(image->sprite);
  });
  EXPECT_GE(meshNames.size(), 15u);
  const auto& registered = e.Module<MeshRecipes>().Names();
  for (const std::string& name : meshNames)
    EXPECT_NE(std::find(registered.begin(), registered.end(), name), registered.end()) << name;
  for (const char* name : {"BallThrowButton", "TapHere", "spinner"})
    EXPECT_TRUE(spriteNames.count(name)) << name;
  for (const std::string& name : spriteNames)
    EXPECT_TRUE(e.Module<engine::SpriteRecipes>().Has(name)) << name;
}

}  // namespace
}  // namespace game::scenes

// A glass bottle rides as a whole bottle; when it shatters, the bottle goes and its shards fall;
// back in its pool it is whole again.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "engine/graphics/mesh_renderer.h"
#include "game/scenes/build_list.h"
#include "game/scenes/prop_templates.h"
#include "game/throwing/smash_effects.h"

namespace game {
namespace {

TEST(GlassBottleLook, WholeUntilItShattersAndWholeAgainWhenRestored) {
  engine::LogCapture log;
  engine::Engine e;
  scenes::RegisterTemplates(e.templates());
  engine::GameObject* bottle =
      engine::Instantiate(scenes::kGlassBottle, {0, 1, 0}, engine::Quaternion::Identity());
  ASSERT_NE(bottle, nullptr);
  auto* whole = bottle->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->mesh, "GlassBottle");
  EXPECT_TRUE(whole->isVisible());

  GlassShatter(*bottle);
  EXPECT_FALSE(whole->isVisible());
  int shards = 0;
  for (engine::Transform* child : bottle->transform().children())
    if (auto* r = child->gameObject().GetComponent<engine::MeshRenderer>(); r && r->mesh == "GlassShard")
      shards += r->isVisible();
  EXPECT_EQ(shards, 4);

  RestoreSmashedProp(*bottle);
  EXPECT_TRUE(whole->isVisible());
}

}  // namespace
}  // namespace game

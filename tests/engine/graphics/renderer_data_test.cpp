/*
 * Checks the state that drawing depends on, with no pixels involved: texture offsets, mesh
 * visibility, and how particle systems and trails move on with game time. Each component test
 * builds an engine before it creates an object, because objects go into the current engine. Where
 * time matters the test then runs frames or game seconds and reads the component directly.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/trail_renderer.h"

namespace engine {
namespace {

TEST(MaterialTest, MainTexOffsetIsTheMainTextureOffset) {
  Material m;
  m.SetTextureOffset("_MainTex", {0, 2.5f});
  EXPECT_EQ(m.mainTextureOffset, (Vector2{0, 2.5f}));
  // Other names are stored apart from the main offset: setting this one leaves "_MainTex" alone,
  // and a name that was not set reads as a default Vector2.
  m.SetTextureOffset("_BumpMap", {1, 1});
  EXPECT_EQ(m.GetTextureOffset("_BumpMap"), (Vector2{1, 1}));
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), (Vector2{0, 2.5f}));
  EXPECT_EQ(m.GetTextureOffset("_Other"), (Vector2{}));
}

TEST(MeshRendererTest, VisibleWhileEnabledAndActive) {
  Engine e;
  GameObject& o = GameObject::Create("Can");
  auto& r = o.AddComponent<MeshRenderer>("Can");
  r.material().color = Color::Red();
  EXPECT_TRUE(r.isVisible());
  r.SetEnabled(false);
  EXPECT_FALSE(r.isVisible());
  r.SetEnabled(true);
  o.SetActive(false);
  EXPECT_FALSE(r.isVisible());
  // material() refers to the renderer's own material, so the colour set above has lasted through
  // the switches.
  EXPECT_EQ(r.material().color, Color::Red());
}

TEST(ParticleSystemTest, PlaysForItsDurationInGameTime) {
  Engine e;
  auto& ps = GameObject::Create("Smash").AddComponent<ParticleSystem>();
  ps.duration = 0.5f;
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  e.RunGameSeconds(0.4);
  EXPECT_TRUE(ps.isPlaying());
  // Brings the total to 0.6 s, past the duration of 0.5.
  e.RunGameSeconds(0.2);
  EXPECT_FALSE(ps.isPlaying());

  ps.loop = true;
  ps.Play();
  Time::SetTimeScale(0);  // paused game: the effect neither ends nor advances
  e.RunFrames(100);
  EXPECT_TRUE(ps.isPlaying());
  Time::SetTimeScale(1);
  // A looping system does not end by itself, so it takes a Stop.
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
}

// A smash effect switched on again by the next smash throws its pieces again.
TEST(ParticleSystemTest, PlayingOnAwakeReplaysEachTimeItsObjectComesOn) {
  Engine e;
  GameObject& burst = GameObject::Create("SmashEffect");
  // Switched off before the component is added, so playOnAwake and duration are set by the time
  // the object first comes on.
  burst.SetActive(false);
  auto& ps = burst.AddComponent<ParticleSystem>();
  ps.playOnAwake = true;
  ps.duration = 0.5f;
  for (int smash = 0; smash < 3; ++smash) {
    burst.SetActive(true);
    EXPECT_TRUE(ps.isPlaying()) << "smash " << smash;
    // The last run was cut off at about 0.3 s, so zero shows a fresh start and not a resumed one.
    EXPECT_FLOAT_EQ(ps.time(), 0.0f);
    e.RunGameSeconds(0.3);
    // The tolerance is a little over one frame, 1/60 s.
    EXPECT_NEAR(ps.time(), 0.3f, 0.02f);
    burst.SetActive(false);
    EXPECT_FALSE(ps.isPlaying());
  }
}

TEST(TrailRendererTest, KeepsPointsForItsTime) {
  Engine e;
  GameObject& ball = GameObject::Create("Ball");
  auto& trail = ball.AddComponent<TrailRenderer>();
  trail.time = 0.25f;
  for (int i = 0; i < 60; ++i) {
    ball.transform().Translate({0.1f, 0, 0}, Space::World);
    e.Step();
  }
  ASSERT_FALSE(trail.points().empty());
  EXPECT_LE(trail.points().size(), 17u);  // a quarter second at 60 frames per second, plus one
  // The newest point is last. Sixty moves of 0.1 bring the ball to 6, so each step records the
  // position reached just before it.
  EXPECT_NEAR(trail.points().back().position.x, 6.0f, 1e-3f);
}

}  // namespace
}  // namespace engine

// A throw that meets no prop: near a riding prop it is taken to mean that prop; otherwise it
// comes down where it was aimed, with a puff and a soft sound.
#include <gtest/gtest.h>

#include "engine/audio/audio_module.h"
#include "engine/physics/box_collider.h"
#include "game/throwing/homing_ball.h"
#include "game/throwing/miss_puff.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_tracker_scripted.h"
#include "throwing_world.h"

namespace game {
namespace {

// Reads the running total of starts on the current audio device, so a test expecting an exact
// number relies on beginning with a new engine.
int MissSounds() {
  return engine::AudioModule::Get()->nullDevice()->StartCount("Miss");
}

TEST(AimHelp, ATapBesideARidingPropThrowsAtItAndAFarOneAtNothing) {
  struct Case {
    const char* tag;
    // A value of 1 is the edge of the reach: 0.5 and 0.9 fall inside it, 1.3 outside.
    float reachesAway;  // the tap's distance from the prop on screen, in kAimHelpReach
    bool aimed;
  };
  for (Case c : {Case{"SodaCan", 0.5f, true}, Case{"Glass", 0.9f, true}, Case{"SodaCan", 1.3f, false},
                 Case{"Rat", 0.5f, false}}) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.reachesAway));
    ThrowingWorld w;
    engine::GameObject& prop = w.AddProp({c.tag, "prop"}, {0, 0, 0});
    // The reach is a fraction of the screen's height, so it is turned into screen units before the
    // tap is offset sideways by it.
    const float reach = ShootScriptMultiplayer::kAimHelpReach * w.e.screenSize().y;
    // Beside it, past its own outline, where the ray meets nothing.
    w.TapAt(w.ScreenPointOf(prop) + engine::Vector2{reach * c.reachesAway, 0});
    auto balls = engine::FindObjectsOfType<HomingBall>();
    // Wrapped in a std::string so that the text is compared and not the two pointers. The rat lies
    // within reach, yet the ball must have no target.
    if (c.tag == std::string("Rat")) {
      ASSERT_EQ(balls.size(), 1u) << "beside the rat is a throw like any other";
      EXPECT_FALSE(balls[0]->Target);
      continue;
    }
    ASSERT_EQ(balls.size(), 1u);
    // An unaimed throw still makes a ball, but its target handle is null.
    EXPECT_EQ(balls[0]->Target.get(), c.aimed ? &prop : nullptr);
    if (!c.aimed) continue;
    w.e.RunGameSeconds(0.5);
    EXPECT_EQ(w.BallsInFlight(), 0) << "the ball homed in and hit";
    EXPECT_EQ(MissSounds(), 0);
  }
}

TEST(MissPuff, ABallAtNothingComesDownOnTheSurfaceWithAPuffAndASoftSound) {
  ThrowingWorld w;
  // Installing hands over ownership, and the raw pointer that comes back is kept to script the
  // tracker. The cast holds because the object was created as that type right here.
  auto* tracker = static_cast<platform::ScriptedArTracker*>(
      platform::InstallArTracker(std::make_unique<platform::ScriptedArTracker>()));
  auto& session = engine::GameObject::Create("Session").AddComponent<platform::ARSession>();
  session.TrackedCamera = engine::Handle<engine::Camera>(w.camera);
  tracker->ReportSurface({"Table Top", {0, -0.5f, 1}, {3, 3}});
  // The reported surface shows up in the session only after a step, so the tap has to wait for it.
  w.e.Step();
  ASSERT_EQ(session.surfaces().size(), 1u);

  // The counter is static and may carry puffs from earlier tests, so only its growth is checked.
  const int puffsBefore = MissPuff::shown;
  const engine::Vector3 aimed{0.4f, -0.5f, 1.5f};
  // Projecting a point on the table, at its height of -0.5, gives a tap whose ray leads back to
  // that point, so the landing place can be compared with it.
  const engine::Vector3 s = w.camera->WorldToScreenPoint(aimed);
  w.TapAt({s.x, s.y});
  ASSERT_EQ(w.BallsInFlight(), 1);
  w.e.RunGameSeconds(0.5);
  EXPECT_EQ(w.BallsInFlight(), 0) << "it came down instead of flying through the table";
  EXPECT_EQ(MissPuff::shown, puffsBefore + 1);
  EXPECT_EQ(MissSounds(), 1);
  auto puffs = engine::FindObjectsOfType<MissPuff>();
  ASSERT_EQ(puffs.size(), 1u);
  EXPECT_LT(engine::Vector3::Distance(puffs[0]->transform().position(), aimed), 0.02f)
      << "where it was aimed";
  w.e.RunGameSeconds(MissPuff::kSeconds + 0.1);
  EXPECT_TRUE(engine::FindObjectsOfType<MissPuff>().empty()) << "the puff fades and goes";
}

TEST(MissPuff, ABallThatTouchesTheBeltButNoPropPuffsAndOneThatSmashesDoesNot) {
  ThrowingWorld w;
  engine::GameObject& belt = engine::GameObject::Create("BeltSurface");
  belt.tag = "BeltColliders";
  belt.transform().SetPosition({0.3f, 0, 1});
  belt.AddComponent<engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.05f});
  w.e.Step();
  const int puffsBefore = MissPuff::shown;
  w.TapAt(w.ScreenPointOf(belt));
  w.e.RunGameSeconds(0.5);
  EXPECT_EQ(w.BallsInFlight(), 0);
  EXPECT_EQ(MissPuff::shown, puffsBefore + 1);

  // The first throw may have left shooting switched off, so it is turned on again for the second
  // tap.
  ShootScriptMultiplayer::SetCanShoot(true, "test setup");
  // The belt's box spans x from 0.1 to 0.5, so a can at -0.6 is well clear of it.
  engine::GameObject& can = w.AddProp({"SodaCan", "soda_can (1)"}, {-0.6f, 0, 0});
  w.TapOn(can);
  w.e.RunGameSeconds(0.5);
  EXPECT_EQ(MissPuff::shown, puffsBefore + 1) << "a hit is no miss";
}

}  // namespace
}  // namespace game

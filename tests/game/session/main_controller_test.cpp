// The game controller: pause and resume of throws, the rat drag bonus and its shot denial, and
// the end of a single-player game.
#include "game/conveyor/belt_speed.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../throwing/throwing_world.h"
#include "engine/audio/audio_module.h"
#include "engine/core/scene.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/session/ui_hud.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "platform/gestures/gestures_fake.h"

namespace game {
namespace {

// A throwing world with one rat whose drag reaches the controller through the same two calls the
// scene binds. The raw pointers refer to objects that live in w, so they are of use only while w
// exists.
class RatTest : public ::testing::Test {
 protected:
  // w is a member and so is built before this body runs; the callbacks look the controller up when
  // they fire, not when they are bound.
  RatTest() {
    rat = &w.AddProp({"Rat", "Rat (1)"});
    drag = &rat->AddComponent<platform::DragGesture>();
    // The scene's binding of the rat's drag to the controller.
    drag->onDragStarted = [] { MainControllerMultiplayer::Instance->RatDragStarted(); };
    drag->onDragCompleted = [] { MainControllerMultiplayer::Instance->RatDragBonus(); };
  }
  void Drag() {
    // The gesture begins on the rat's own screen point and ends 300 further along x, which counts
    // as a completed drag and so fires both callbacks.
    engine::Vector2 from = w.ScreenPointOf(*rat);
    platform::FakeGestureSource::Drag(*drag, from, from + engine::Vector2{300, 0});
  }
  int Started(const char* clip) { return engine::AudioModule::Get()->nullDevice()->StartCount(clip); }

  ThrowingWorld w;
  engine::GameObject* rat = nullptr;
  platform::DragGesture* drag = nullptr;
};

TEST_F(RatTest, DraggingTheRatAwayGrantsTheBonusAndSendsItBack) {
  w.TapOn(*rat);  // the tap that selects the rat
  ASSERT_EQ(ShootScriptMultiplayer::Target().get(), rat);
  // Speed and score are compared with what they were before the drag, so the test does not depend
  // on their starting values.
  const float speed = BeltSpeed::Target();
  const int score = GameScore::Value();
  Drag();
  EXPECT_FALSE(MainControllerMultiplayer::DonotHitRat());  // raised by the start, lowered by the bonus
  EXPECT_NEAR(BeltSpeed::Target() - speed, 0.05f, 1e-5f);
  EXPECT_EQ(GameScore::Value(), score);  // no points, no time
  EXPECT_EQ(Started("Swipe"), 1);
  EXPECT_EQ(Started("CorrectItemHit"), 1);
  EXPECT_TRUE(w.controller->BonusTextCue->activeSelf());
  EXPECT_FALSE(ShootScriptMultiplayer::CanShoot());  // the shot denial of the drag
  // Just past the half second for which a drag denies shots.
  w.e.RunGameSeconds(0.55);
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
  // 0.90 s after the drag in total: by now the rat has left the belt and is back in the spawner's
  // target list.
  w.e.RunGameSeconds(0.35);
  EXPECT_FALSE(rat->activeSelf());
  const auto& targets = *w.spawner->Targets;
  EXPECT_TRUE(std::any_of(targets.begin(), targets.end(), [&](const auto& h) { return h.get() == rat; }));
}

// There is no tap first, so the throw target is not the rat. The speed bonus does not depend on
// the selection, but sending the rat away does; a full second is longer than the 0.90 s within
// which a selected rat is gone.
TEST_F(RatTest, WithNoRatSelectedTheBeltStillSpeedsUp) {
  const float speed = BeltSpeed::Target();
  Drag();
  EXPECT_NEAR(BeltSpeed::Target() - speed, 0.05f, 1e-5f);
  w.e.RunGameSeconds(1.0);
  EXPECT_TRUE(rat->activeSelf());
  EXPECT_TRUE(w.spawner->Targets->empty());
}

TEST_F(RatTest, OverlappingShotDenialsEachEndHalfASecondAfterTheirStart) {
  w.controller->RatDragStarted();
  EXPECT_TRUE(MainControllerMultiplayer::DonotHitRat());
  w.e.RunGameSeconds(0.3);
  w.controller->RatDragStarted();
  const engine::RoutineHandle second = w.controller->SwipeCooldown;
  w.e.RunGameSeconds(0.25);  // 0.55 s after the first
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
  // The first denial's end has already allowed shots. Lowering the flag again by hand is what
  // makes the second one's end visible.
  ShootScriptMultiplayer::SetCanShoot(false, "test setup");
  w.e.RunGameSeconds(0.3);  // 0.55 s after the second
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
  // The first routine's end must not clear or replace the handle, which belongs to the later one.
  EXPECT_EQ(w.controller->SwipeCooldown, second);
  EXPECT_TRUE(MainControllerMultiplayer::DonotHitRat());  // a drag with no bonus leaves it raised
}

TEST_F(RatTest, AClearedStageStopsTheShotDenial) {
  w.controller->RatDragStarted();
  w.e.RunGameSeconds(0.2);
  // Stopping ends the routine but does not give shooting back. The flag stays false long after the
  // 0.5 s mark, so whoever stops the denial has to allow shots again.
  w.controller->StopSwipeCooldown();
  w.e.RunGameSeconds(1.0);
  EXPECT_FALSE(ShootScriptMultiplayer::CanShoot());
  w.controller->StopSwipeCooldown();  // stopping again is harmless
}

// The same tap on the same can is made twice, so the pause is the only thing that explains no ball
// the first time and one ball the second.
TEST(MainController, PauseIgnoresTapsAndHidesTheTouchSurfaceUntilUnpaused) {
  ThrowingWorld w;
  engine::GameObject& can = w.AddProp({"SodaCan", "soda_can (1)"});
  w.controller->Pause();
  EXPECT_TRUE(w.shooter->isPaused);
  EXPECT_FALSE(w.inputImage->activeSelf());
  w.TapOn(can);
  EXPECT_EQ(w.BallsInFlight(), 0);
  w.controller->Unpause();
  EXPECT_TRUE(w.inputImage->activeSelf());
  w.TapOn(can);
  EXPECT_EQ(w.BallsInFlight(), 1);
}

TEST(MainController, StartTakesTheSinglePlayerFlagAndNormalTime) {
  ThrowingWorld w;
  EXPECT_TRUE(w.controller->IsSp);
  engine::Time::SetTimeScale(0.5f);
  auto& other = engine::GameObject::Create("Other").AddComponent<MainControllerMultiplayer>();
  auto flag = std::make_shared<BoolSO>();
  // The flag has to be in place before the next frame, in which the new controller starts and
  // copies it into IsSp. The world's own controller has already started, so the time scale of 0.5
  // set above is put back to 1 by this one.
  other.IsSingleplayer = flag;
  w.e.Step();
  EXPECT_FALSE(other.IsSp);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(MainController, GameOverEndsTheGameSceneClearsTheBeltAndSilencesTheGame) {
  ThrowingWorld w;
  bool levelBuilt = false;
  w.e.scenes().SetBuildList(
      {{"AR", [](engine::Scene&) {}}, {"Persistent", [](engine::Scene&) {}}, {"Level", [&](engine::Scene& s) {
                                                                                levelBuilt = true;
                                                                                s.CreateGameObject("Thing");
                                                                              }}});
  // Loading additively keeps the throwing world's own objects, which the checks below still need.
  w.e.scenes().LoadSceneNow("Level", engine::LoadSceneMode::Additive);
  ASSERT_TRUE(levelBuilt);
  w.AddProp({"SodaCan", "soda_can (1)"});
  w.AddProp({"Glass", "Glass_bottle (1)"});
  w.controller->GameOver();
  // The results are read one frame later, when the level scene is gone and the props have left the
  // belt.
  w.e.Step();
  EXPECT_EQ(w.e.scenes().GetSceneByName("Level"), nullptr);
  EXPECT_EQ(w.propsOnBelt->transform().childCount(), 0);
  EXPECT_FALSE(w.soundsObject->activeSelf());
  EXPECT_FALSE(w.hud->IsVisible());
}

}  // namespace
}  // namespace game

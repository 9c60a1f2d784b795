// Taps through the real input path: the throw gate, the cooldowns, taps on nothing and on the rat.
#include "game/throwing/shoot_script_multiplayer.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_builder.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/ui_hud.h"
#include "game/throwing/fake_ball.h"
#include "game/throwing/hit_cues.h"
#include "game/throwing/homing_ball.h"
#include "game/throwing/move_player_object.h"
#include "throwing_world.h"

namespace game {
namespace {

// With the stage set to Glass, a prop tagged Glass is the good item and costs the long cooldown,
// while SodaCan gets the short one. The test brackets the end of each cooldown by pressing shortly
// before it and again shortly after.
TEST(TapThrowing, CooldownAfterAGoodItemIsTwoSecondsAndOtherwiseHalfASecond) {
  struct Case {
    const char* tag;
    // Game seconds counted from just before the first tap, one on each side of the expected end:
    // 1.9 and 2.1 around 2 s, 0.4 and 0.6 around 0.5 s.
    double blockedAt, freeAt;
  };
  for (Case c : {Case{"Glass", 1.9, 2.1}, Case{"SodaCan", 0.4, 0.6}}) {
    SCOPED_TRACE(c.tag);
    ThrowingWorld w;
    w.session->CurrentSmashStageType = SmashStageType::Glass;
    // Far apart, so that the first ball is done before the second tap.
    engine::GameObject& first = w.AddProp({c.tag, "first"}, {-0.5f, 0, 0});
    engine::GameObject& second = w.AddProp({"Untagged", "second"}, {0.5f, 0, 0});
    const double start = engine::Time::timeAsDouble();
    w.TapOn(first);
    ASSERT_EQ(w.BallsInFlight(), 1);
    w.e.Step();
    EXPECT_FALSE(ShootScriptMultiplayer::CanShoot());
    EXPECT_TRUE(w.hud->BallThrowCooldown->gameObject().activeSelf());
    // TapOn runs two frames of its own, so they are taken off here and the blocked press ends at
    // about blockedAt. For Glass, three frames (0.05 s) have passed, which leaves 1.9 - 0.05 -
    // 0.033, about 1.82 s to run.
    w.e.RunGameSeconds(c.blockedAt - (engine::Time::timeAsDouble() - start) - 2.0 / 60);

    engine::LogCapture log;
    w.TapOn(second);
    EXPECT_EQ(w.BallsInFlight(), 0);  // a press within the cooldown throws nothing...
    EXPECT_TRUE(log.Contains("At Play Reloading", engine::LogLevel::Info));  // ...and flashes the reload
    w.e.RunGameSeconds(c.freeAt - (engine::Time::timeAsDouble() - start));
    EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
    w.TapOn(second);
    EXPECT_EQ(w.BallsInFlight(), 1);
  }
}

// A fresh world allows throws, so the pause alone has to stop this press. The log check tells the
// two refusals apart: a press turned away by the cooldown would have written a reload message.
TEST(TapThrowing, APausedShooterIgnoresPresses) {
  ThrowingWorld w;
  engine::GameObject& prop = w.AddProp({"SodaCan", "soda_can (1)"});
  w.shooter->isPaused = true;
  engine::LogCapture log;
  w.TapOn(prop);
  EXPECT_EQ(w.BallsInFlight(), 0);
  EXPECT_FALSE(log.ContainsSubstring("Reloading"));
}

TEST(TapThrowing, APressOnAButtonOverTheBeltPressesTheButtonAndThrowsNothing) {
  ThrowingWorld w;
  engine::GameObject& prop = w.AddProp({"SodaCan", "soda_can (1)"});
  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("Overlay", 10);
  // The screen point is in pixels, while the button's anchors are fractions of the screen, hence
  // the divisions below. Equal minimum and maximum anchors with a 0.5 pivot centre the 80 by 80
  // button on the prop, so the tap meets both.
  const engine::Vector2 at = w.ScreenPointOf(prop);
  const engine::Vector2 screen = w.e.screenSize();
  // A button drawn right where the prop is on screen, as the pause button may be.
  engine::Button& button = engine::UIBuilder::CreateButton(canvas.transform(), "Pause", "II",
                                                           {{at.x / screen.x, at.y / screen.y},
                                                            {at.x / screen.x, at.y / screen.y},
                                                            {0.5f, 0.5f},
                                                            {0, 0},
                                                            {80, 80}});
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  w.TapOn(prop);
  w.e.RunFrames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(w.BallsInFlight(), 0);
  // Not even a cooldown may start: a press that the button takes must leave the shooter as it was.
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
}

TEST(TapThrowing, ATapOnNothingOrTheBackgroundThrowsFarAlongTheRayWithTheShortCooldown) {
  ThrowingWorld w;
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.tag = "BgCollider";
  wall.transform().SetPosition({0.5f, 0, 2});
  wall.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.1f});
  w.e.Step();
  // The first point is near a corner with nothing behind it, the second hits the tagged wall. Both
  // must behave the same, as a throw without a target.
  for (engine::Vector2 point : {engine::Vector2{50, 50}, w.ScreenPointOf(wall)}) {
    engine::LogCapture log;
    ShootScriptMultiplayer::SetCanShoot(true, "test setup");
    w.TapAt(point);
    auto balls = engine::FindObjectsOfType<HomingBall>();
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_FALSE(balls[0]->Target);
    const engine::Ray ray = w.camera->ScreenPointToRay({point.x, point.y, 0});
    // The wall is only about 5 units from the camera at z = -3, so a ball aimed at the wall itself
    // would miss this point, 100 units along the ray, by far.
    EXPECT_LT(engine::Vector3::Distance(balls[0]->TargetPosition, ray.GetPoint(100)), 1e-3f);
    EXPECT_TRUE(log.Contains("Target is null", engine::LogLevel::Info));
    EXPECT_FALSE(ShootScriptMultiplayer::CanShoot());
    // The tap already ran two frames, so this reaches about 0.48 s, just short of the 0.5 s
    // cooldown. The next 0.1 s carries it past the end.
    w.e.RunGameSeconds(0.45);
    EXPECT_FALSE(ShootScriptMultiplayer::CanShoot());
    w.e.RunGameSeconds(0.1);
    EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
    // The ball has to be gone before the next pass, which expects to find exactly one.
    w.e.RunGameSeconds(5);  // far out, the ball is gone
    EXPECT_EQ(w.BallsInFlight(), 0);
  }
}

TEST(TapThrowing, ATapOnTheRatThrowsNothingAndPromptsASwipe) {
  for (bool dragging : {false, true}) {
    SCOPED_TRACE(dragging ? "while a rat drag is on" : "no drag");
    ThrowingWorld w;
    // Set after the world is built, because the ThrowingWorld constructor puts this flag back to
    // false.
    MainControllerMultiplayer::SetDonotHitRat(dragging, "test setup");
    engine::GameObject& rat = w.AddProp({"Rat", "Rat (1)"});
    w.TapOn(rat);
    EXPECT_EQ(w.BallsInFlight(), 0);
    EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());  // no cooldown
    // The rat still becomes the shooter's target although no ball is thrown at it.
    EXPECT_EQ(ShootScriptMultiplayer::Target().get(), &rat);
    w.e.RunGameSeconds(0.15);
    // The prompt is for a player who only tapped. While a drag is on, the flag keeps it hidden.
    EXPECT_EQ(w.shooter->SwipeRatCue->activeSelf(), !dragging);
  }
}

TEST(TapThrowing, HitCuesForGoodItemsAndRewardedHits) {
  ThrowingWorld w;
  engine::GameObject& target = w.AddProp({"Glass", "Glass_bottle (1)"});
  // Relies on AddProp creating HitMarker as the last child.
  engine::GameObject& marker = target.transform().GetChild(target.transform().childCount() - 1).gameObject();
  // Counts the active cues in the half-open range from..to, so (0, 2) looks at cues 0 and 1 only.
  auto activeCues = [&](size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to; ++i) n += w.hitCues->TextCues[i]->activeSelf() ? 1 : 0;
    return n;
  };
  HitCues::ShowCorrectCue = true;
  w.hitCues->DisplayOnHit(&target, true);  // a good item: cue 0 or 1, whatever the reward flag says
  EXPECT_EQ(activeCues(0, 2), 1);
  EXPECT_EQ(activeCues(2, w.hitCues->TextCues.size()), 0);
  // A good-item hit must not use up the reward flag, or the rewarded hit that follows would show
  // nothing.
  EXPECT_TRUE(HitCues::ShowCorrectCue);
  EXPECT_TRUE(marker.activeSelf());

  // Cues stay up until their animation ends, so they are hidden by hand to let the next counts
  // show only what the next call does.
  for (auto& cue : w.hitCues->TextCues) cue->SetActive(false);
  w.hitCues->DisplayOnHit(&target, false);  // rewarded: one of 3 up to the end, and the flag is used
  EXPECT_EQ(activeCues(0, 3), 0);
  EXPECT_EQ(activeCues(3, w.hitCues->TextCues.size()), 1);
  EXPECT_FALSE(HitCues::ShowCorrectCue);

  // The cues share one line: a good-item hit while the rewarded cue plays takes its place.
  w.hitCues->DisplayOnHit(&target, true);
  EXPECT_EQ(activeCues(0, 2), 1);
  // One active cue in the whole list, and the line before found it among 0 and 1, so the rewarded
  // cue must have been hidden.
  EXPECT_EQ(activeCues(0, w.hitCues->TextCues.size()), 1);

  for (auto& cue : w.hitCues->TextCues) cue->SetActive(false);
  w.hitCues->DisplayOnHit(&target, false);  // neither: no cue
  EXPECT_EQ(activeCues(0, w.hitCues->TextCues.size()), 0);

  engine::GameObject& bare = engine::GameObject::Create("Bare");
  w.hitCues->DisplayOnHit(&bare, true);  // no children: nothing shown, nothing breaks
  EXPECT_EQ(activeCues(0, w.hitCues->TextCues.size()), 0);
  w.hitCues->TextCues[0]->SetActive(true);
  w.e.RunGameSeconds(1.5);  // cues hide themselves when their animation ends
  EXPECT_FALSE(w.hitCues->TextCues[0]->activeSelf());
}

TEST(TapThrowing, ThePlayerMarkerFollowsTheCameraUntilStoppedAndThenGoes) {
  ThrowingWorld w;
  auto& mover = engine::GameObject::Create("Mover").AddComponent<MovePlayerObject>();
  engine::GameObject& marker = engine::GameObject::Create("PlayerObject");
  // The handle turns null when the object is destroyed, so it can be tested at the end, where the
  // plain reference would dangle.
  engine::Handle<engine::GameObject> markerHandle(&marker);
  marker.transform().SetRotation(engine::Quaternion::Euler(0, 45, 0));
  mover.MoveObjectToCamera(&marker);
  // Moved after following began, so a single copy of the camera's position at the start would not
  // pass.
  w.camera->transform().SetPosition({1, 2, -4});
  w.e.RunFrames(2);
  EXPECT_EQ(marker.transform().position(), (engine::Vector3{1, 2, -4}));
  EXPECT_NEAR(marker.transform().eulerAngles().y, 45.0f, 0.01f);  // the rotation is left alone
  mover.StopMoveObjectToCamera();
  // The marker is looked at one frame after the stop, once its destruction has gone through.
  w.e.Step();
  EXPECT_FALSE(markerHandle);
}

TEST(TapThrowing, AnotherPlayersThrowFliesFromTheirCamera) {
  ThrowingWorld w;
  engine::LogCapture log;
  // The first three numbers are the direction of flight and the last three the place the ball
  // starts from, as the checks below show.
  w.shooter->SendBallFromPlayer(0, 0, 1, 1, 2, 3);
  EXPECT_TRUE(log.Contains("Sending ball", engine::LogLevel::Error));
  auto fakes = engine::FindObjectsOfType<FakeBall>();
  ASSERT_EQ(fakes.size(), 1u);
  EXPECT_EQ(fakes[0]->direction, (engine::Vector3{0, 0, 1}));
  EXPECT_EQ(fakes[0]->transform().position(), (engine::Vector3{1, 2, 3}));
}

}  // namespace
}  // namespace game

// The throw cooldown on the ball button: it fills as the cooldown runs, is full exactly when a
// tap throws again, shakes the button at a tap it turns away, and pops when it is ready. Also the
// other answers a throw gets: the wrong hit's red edge and shake, and the score's popup.
#include "game/throwing/throw_cooldown_display.h"
#include "game/session/game_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/conveyor/check_prop.h"
#include "game/scenes/feedback_layer.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/score_popups.h"
#include "game/session/smash_session_controller.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/throwing/smash_burst_pop.h"
#include "game/throwing/smash_piece.h"
#include "game/throwing/wrong_hit_flash.h"
#include "throwing_world.h"

namespace game {
namespace {

// A throwing world with the level's ball button and feedback canvas on it.
struct FeedbackWorld {
  // The button has to exist before the feedback is attached to it. The step then lets the new
  // components start, and only after that is the display's Instance read.
  FeedbackWorld() {
    engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("LevelCanvas");
    button = &engine::UIBuilder::CreateImage(canvas.transform(), "BallThrowButton", "BallThrowButton",
                                             {{1, 0}, {1, 0}, {1, 0}, {-60, 60}, {180, 180}})
                  .gameObject();
    engine::Scene* scene = w.e.scenes().GetActiveScene();
    scenes::AddGameFeedback(*scene, *button);
    w.e.Step();
    display = ThrowCooldownDisplay::Instance;
  }
  // Reads the image's own active flag, so neither its alpha nor an inactive parent changes the
  // answer.
  bool Shown(const engine::Handle<engine::Image>& image) const { return image->gameObject().activeSelf(); }

  // Declared first, so the world is complete before the constructor body builds on it. The two
  // pointers below own nothing and point at objects living in this world's scene.
  ThrowingWorld w;
  engine::GameObject* button = nullptr;
  ThrowCooldownDisplay* display = nullptr;
};

TEST(ThrowCooldownOnTheBallButton, FillsAsTheCooldownRunsAndIsFullWhenATapThrowsAgain) {
  struct Case {
    const char* tag;
    float seconds;
    engine::Color ring;
  };
  for (Case c : {Case{"Glass", ShootScriptMultiplayer::delayForGoodItem, {1, 1, 1, 0.95f}},
                 Case{"SodaCan", ShootScriptMultiplayer::DelayForBadItem, {1, 0.3f, 0.25f, 0.95f}}}) {
    SCOPED_TRACE(c.tag);
    FeedbackWorld f;
    ASSERT_NE(f.display, nullptr);
    f.w.session->CurrentSmashStageType = SmashStageType::Glass;
    // At rest the progress is full rather than zero, and the overlays are hidden.
    EXPECT_FLOAT_EQ(f.display->Progress(), 1.0f);
    EXPECT_FALSE(f.Shown(f.display->Veil));
    EXPECT_FALSE(f.Shown(f.display->Ring));

    engine::GameObject& prop = f.w.AddProp({c.tag, "first"}, {-0.5f, 0, 0});
    f.w.TapOn(prop);
    ASSERT_FALSE(ShootScriptMultiplayer::CanShoot());
    // Read after the tap's two frames. It serves only as the guard that ends the loop below if the
    // cooldown never does.
    const double start = engine::Time::realtimeAsDouble();
    // Two frames are about 0.033 s, which is some 0.07 of the half-second cooldown and 0.02 of the
    // two-second one.
    EXPECT_LT(f.display->Progress(), 0.15f);
    EXPECT_TRUE(f.Shown(f.display->Veil));
    EXPECT_TRUE(f.Shown(f.display->Ring));
    EXPECT_TRUE(f.display->Seconds->gameObject().activeSelf());
    EXPECT_EQ(f.display->Ring->color, c.ring) << "a normal throw's ring is white, a warning's red";

    // Frame by frame: it rises by the share of the cooldown each frame takes, and is never full
    // while taps are turned away.
    const float perFrame = (1.0f / 60) / c.seconds;
    float last = f.display->Progress();
    // Each pass reads the display before it steps, so every value checked here belongs to a moment
    // when taps are still refused.
    for (int frames = 0; !ShootScriptMultiplayer::CanShoot(); ++frames) {
      ASSERT_LT(engine::Time::realtimeAsDouble() - start, c.seconds + 0.2) << "the cooldown never ended";
      const float p = f.display->Progress();
      EXPECT_LT(p, 1.0f);
      // The first pass has no earlier frame to compare with, as last was read at the same moment.
      // Close to the end only the limit below 1 is checked, not the rate.
      if (frames > 0 && p < 0.97f) {
        EXPECT_NEAR(p - last, perFrame, 1e-3f);
      }
      // Ring and veil are complements: at a progress of 0.25 the ring is a quarter drawn and the
      // veil still covers three quarters.
      EXPECT_NEAR(f.display->Ring->fillAmount(), p, 1e-5f);
      EXPECT_NEAR(f.display->Veil->fillAmount(), 1.0f - p, 1e-5f);
      last = p;
      f.w.e.Step();
    }
    // Even in the short cooldown one frame adds only about 0.033, so the last refused frame should
    // be well above 0.9. A lower value would mean a visible jump to full.
    EXPECT_GT(last, 0.9f) << "it had nearly filled when the cooldown ended";
    // The first frame a tap throws: full, and the veil and ring are gone.
    EXPECT_FLOAT_EQ(f.display->Progress(), 1.0f);
    // Progress is already full, but the display needs a frame to hide its overlays and start the
    // pop.
    f.w.e.Step();
    EXPECT_FALSE(f.Shown(f.display->Veil));
    EXPECT_FALSE(f.Shown(f.display->Ring));
    EXPECT_FALSE(f.display->Seconds->gameObject().activeSelf());
    EXPECT_GT(f.button->transform().localScale().x, 1.0f) << "it pops as it is ready";
    f.w.e.RunGameSeconds(ThrowCooldownDisplay::kPopSeconds + 0.05);
    EXPECT_FLOAT_EQ(f.button->transform().localScale().x, 1.0f);
  }
}

TEST(ThrowCooldownOnTheBallButton, ShowsTheSecondsLeftAndShakesAtATapItTurnsAway) {
  FeedbackWorld f;
  f.w.session->CurrentSmashStageType = SmashStageType::Glass;
  engine::GameObject& first = f.w.AddProp({"Glass", "first"}, {-0.5f, 0, 0});
  engine::GameObject& second = f.w.AddProp({"Untagged", "second"}, {0.5f, 0, 0});
  f.w.TapOn(first);
  // With the tap's two frames about 0.93 s have passed, so some 1.07 s of the 2 s remain, shown
  // with one decimal as 1.1s.
  f.w.e.RunGameSeconds(0.9);
  EXPECT_EQ(f.display->Seconds->text, "1.1s");
  EXPECT_FLOAT_EQ(f.button->transform().localEulerAngles().z, 0.0f);

  engine::LogCapture quiet;
  f.w.TapOn(second);  // turned away: the cooldown still runs
  ASSERT_FALSE(ShootScriptMultiplayer::CanShoot());
  float widest = 0;
  for (int i = 0; i < 10; ++i) {
    float z = f.button->transform().localEulerAngles().z;
    // Euler angles read from 0 to 360, so a lean of -3 degrees comes back as 357. Taking the
    // smaller of z and 360 - z gives 3 for a lean to either side.
    widest = std::max(widest, std::min(z, 360.0f - z));
    f.w.e.Step();
  }
  EXPECT_GT(widest, 2.0f) << "the button shakes its head";
  f.w.e.RunGameSeconds(ThrowCooldownDisplay::kShakeSeconds);
  EXPECT_FLOAT_EQ(f.button->transform().localEulerAngles().z, 0.0f);
}

TEST(ThrowCooldownOnTheBallButton, TheRatDragsShotDenialShowsToo) {
  FeedbackWorld f;
  // No ball is thrown here: starting the drag is itself what forbids shooting, and the button has
  // to show that wait like a cooldown.
  MainControllerMultiplayer::Instance->RatDragStarted();
  f.w.e.Step();
  EXPECT_FALSE(ShootScriptMultiplayer::CanShoot());
  EXPECT_TRUE(f.Shown(f.display->Veil));
  EXPECT_LT(f.display->Progress(), 1.0f);
  f.w.e.RunGameSeconds(MainControllerMultiplayer::kShotDenialSeconds + 0.1);
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
  EXPECT_FLOAT_EQ(f.display->Progress(), 1.0f);
  f.w.e.Step();
  EXPECT_FALSE(f.Shown(f.display->Veil));
}

TEST(ThrowFeedback, AWrongHitFlashesTheEdgesRedAndShakesOnlyTheView) {
  FeedbackWorld f;
  f.w.session->CurrentSmashStageType = SmashStageType::Glass;
  // The prop's tag matches the stage, which makes it the good item, and hitting that is the wrong
  // hit.
  engine::GameObject& good = f.w.AddProp({"Glass", "Glass_bottle (1)"});
  const engine::Vector3 cameraAt = f.w.camera->transform().position();
  ASSERT_NE(WrongHitFlash::Instance, nullptr);
  EXPECT_FALSE(WrongHitFlash::Instance->Vignette->gameObject().activeSelf());
  f.w.TapOn(good);
  bool flashed = false, shook = false;
  // Gives the ball up to 60 frames, about a second, to arrive. The loop stops at the first flash,
  // so shook holds the value of that very frame and the shake must begin together with the flash.
  for (int i = 0; i < 60 && !flashed; ++i) {
    f.w.e.Step();
    flashed = WrongHitFlash::Instance->Vignette->gameObject().activeSelf();
    shook = f.w.camera->renderOffset != engine::Vector3{};
  }
  ASSERT_TRUE(flashed) << "the ball never hit the bottle";
  EXPECT_TRUE(shook);
  EXPECT_GT(WrongHitFlash::Instance->Vignette->color.a, 0.3f);
  // The shake goes through renderOffset alone. Moving the transform would shift everything that
  // reads the camera's position.
  EXPECT_EQ(f.w.camera->transform().position(), cameraAt) << "the camera itself stays put";
  f.w.e.RunGameSeconds(WrongHitFlash::kSeconds + 0.05);
  EXPECT_FALSE(WrongHitFlash::Instance->Vignette->gameObject().activeSelf());
  EXPECT_EQ(f.w.camera->renderOffset, engine::Vector3{});
}

TEST(ThrowFeedback, AScoringSmashPopsItsPointWhereThePropWas) {
  FeedbackWorld f;
  f.w.session->CurrentSmashStageType = SmashStageType::Glass;
  engine::GameObject& can = f.w.AddProp({"SodaCan", "soda_can (1)"}, {0.4f, 0, 0});
  // Taken before the throw, while the prop is still whole and in place.
  const engine::Vector2 onScreen = f.w.ScreenPointOf(can);
  ASSERT_NE(ScorePopups::Instance, nullptr);
  const int before = GameScore::Value();
  f.w.TapOn(can);
  for (int i = 0; i < 60 && GameScore::Value() == before; ++i) f.w.e.Step();
  ASSERT_EQ(GameScore::Value(), before + 1) << "the ball never smashed the can";
  // The score has changed by now; one more frame lets its popup appear and be placed.
  f.w.e.Step();
  engine::Text* shown = nullptr;
  for (const auto& text : ScorePopups::Instance->Pool)
    if (text->gameObject().activeSelf()) shown = text.get();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text, "+1");
  const engine::ScreenRect at = engine::RectTransform::ScreenRectOf(shown->gameObject());
  EXPECT_NEAR(at.center().x, onScreen.x, 40.0f);
  // Screen y grows upward, so the popup may start up to 10 pixels below the prop's point but
  // otherwise has to be above it.
  EXPECT_GT(at.center().y, onScreen.y - 10.0f) << "it rises from the prop";
  f.w.e.RunGameSeconds(ScorePopups::kSeconds + 0.05);
  EXPECT_FALSE(shown->gameObject().activeSelf());
  // The live count has to fall together with the hidden text, or the pool would lose entries.
  EXPECT_EQ(ScorePopups::Instance->liveCount(), 0);
}

// These are plain functions of age in seconds, so no world is needed. A burst starts below half
// size, is largest when growing ends and reaches zero when shrinking ends. A piece is opaque at
// 0.1 s, partly faded at 0.6 s and invisible by 0.79 s.
TEST(ThrowFeedback, BurstsPopAndShrinkAndPiecesFadeBeforeThePropReturns) {
  EXPECT_LT(SmashBurstPop::ScaleAt(0), 0.5f);
  EXPECT_FLOAT_EQ(SmashBurstPop::ScaleAt(SmashBurstPop::kGrowSeconds), SmashBurstPop::kLargest);
  EXPECT_FLOAT_EQ(SmashBurstPop::ScaleAt(SmashBurstPop::kGrowSeconds + SmashBurstPop::kShrinkSeconds), 0.0f);
  EXPECT_FLOAT_EQ(SmashPiece::OpacityAt(0.1f), 1.0f);
  EXPECT_GT(SmashPiece::OpacityAt(0.6f), 0.0f);
  EXPECT_LT(SmashPiece::OpacityAt(0.6f), 1.0f);
  EXPECT_FLOAT_EQ(SmashPiece::OpacityAt(0.79f), 0.0f) << "gone before the prop's return at 0.8 s";
}

}  // namespace
}  // namespace game

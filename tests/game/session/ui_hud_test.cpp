// The HUD's texts, thumbnails, cooldown slider, reloading flash and pause button, and where they
// and the hit cues lie.
#include "game/session/ui_hud.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/scenes/game_screens_builder.h"
#include "game/scenes/menu_screens_builder.h"
#include "game/session/sound_manager.h"
#include "game/throwing/cue_animation.h"
#include "game/ui/ui_popup.h"

namespace game {
namespace {

// The HUD is built on a real canvas by the game's own screen builder, so texts, pictures and
// positions are those of the game. The sound manager is there for the click sounds, which Clicks
// counts on the null audio device.
class HudTest : public ::testing::Test {
 protected:
  HudTest() {
    SoundManager::AddTo(engine::GameObject::Create("Sounds"));
    canvas = &engine::UIBuilder::CreateCanvas("Canvas");
    hud = &scenes::BuildHudScreen(canvas->transform());
  }
  int Clicks() { return engine::AudioModule::Get()->nullDevice()->StartCount("ButtonClick"); }

  engine::Engine e;
  engine::Canvas* canvas = nullptr;
  UIHUD* hud = nullptr;
};

TEST_F(HudTest, TextsFollowTheirFormats) {
  struct Case {
    float time;
    const char* shown;
  };
  // The smallest time guards the fixed notation: default stream formatting would print 0.00003 as
  // 3e-05.
  for (Case c : {Case{0.00003f, "0.00s"}, Case{23, "23.00s"}, Case{39.9f, "39.90s"}}) {
    hud->SetTimeText(c.time);
    EXPECT_EQ(hud->Time->text, c.shown);
  }
  EXPECT_EQ(hud->SetScoreText(12).Score->text, "Score 12");
  EXPECT_EQ(hud->SetLeaveText(5, "Glass").LeaveText->text, "Collect 5 Glass");
  EXPECT_EQ(hud->SetLeaveText(0, "Metal").LeaveText->text, "Collect 0 Metal");
  // A negative count is shown as it is and not clamped to zero.
  EXPECT_EQ(hud->SetLeaveText(-1, "Glass").LeaveText->text, "Collect -1 Glass");
}

TEST_F(HudTest, ThumbnailsShowTheMatchingPicturesOrNone) {
  hud->SetThumbnails("Glass", "Metal");
  EXPECT_EQ(hud->GoodPropsThumbnail->sprite, "thumb_good_Glass");
  EXPECT_EQ(hud->BadPropsThumbnail->sprite, "thumb_bad_Metal");
  EXPECT_TRUE(hud->GoodPropsThumbnail->gameObject().activeSelf());
  EXPECT_TRUE(hud->BadPropsThumbnail->gameObject().activeSelf());

  // The index relies on the order of the pictures, with "Plastic" third. If that order changes,
  // this removes another picture and the check below fails.
  hud->GoodPropsThumbnails.erase(hud->GoodPropsThumbnails.begin() + 2);  // no "Plastic" picture
  hud->SetThumbnails("Plastic", "Metal");
  // A missing picture must clear the sprite; otherwise the Glass thumbnail set above would stay up
  // under the wrong type. The object itself stays active.
  EXPECT_EQ(hud->GoodPropsThumbnail->sprite, "");
  EXPECT_TRUE(hud->GoodPropsThumbnail->gameObject().activeSelf());
}

TEST_F(HudTest, FillColourMarksTheShortCooldown) {
  hud->ChangeSliderFillCollor(true);
  // Both colours keep the same alpha, 95 of 255 or about 0.37; only white or red tells the two
  // states apart.
  EXPECT_EQ(hud->BallThrowCooldownFill->color, (engine::Color{1, 1, 1, 95.0f / 255}));
  hud->ChangeSliderFillCollor(false);
  EXPECT_EQ(hud->BallThrowCooldownFill->color, (engine::Color{1, 0, 0, 95.0f / 255}));
}

// A recorder of the slider's values, one per frame end.
struct SliderWatch {
  std::vector<float> values;
  int id;
  engine::Slider* slider;
  explicit SliderWatch(engine::Slider& s) : slider(&s) {
    // The listener captures this, so a watch must not be copied or moved, and it must outlive the
    // slider's last change.
    id = s.onValueChanged.AddListener([this](float v) { values.push_back(v); });
  }
};

TEST_F(HudTest, CooldownBarFillsOverItsTimeThenHides) {
  // 50 frames per second, as a phone would run it.
  engine::Engine* engineNow = &e;
  // Fixed frames of 0.02 s make the number of changes predictable: 0.5 s is 25 frames, and the
  // bounds of 22 to 26 leave room for how the first and last frame are counted.
  static_cast<engine::VirtualClock&>(engineNow->clock()).SetFrameSeconds(0.02);
  engine::Slider& slider = *hud->BallThrowCooldown;
  SliderWatch watch(slider);
  hud->PlayCooldownSliderAnimation(0.5f);
  EXPECT_TRUE(slider.gameObject().activeSelf());
  // Runs 0.2 s beyond the cooldown, so the bar has had time to hide.
  e.RunGameSeconds(0.7);
  EXPECT_FALSE(slider.gameObject().activeSelf());
  EXPECT_GE(watch.values.size(), 22u);
  EXPECT_LE(watch.values.size(), 26u);
  for (size_t i = 1; i < watch.values.size(); ++i) EXPECT_GT(watch.values[i], watch.values[i - 1]);
  // The bar hides without ever reporting a full value. At 25 frames the last one before the end
  // would be near 24/25, or 0.96, which lies between the two limits.
  EXPECT_LT(watch.values.back(), 1.0f);
  EXPECT_GT(watch.values.back(), 0.9f);
}

// The largest box, in canvas units, that an element covers: a cue's at the end of its rise and
// growth, where its text is highest and widest.
engine::ScreenRect LargestBox(engine::GameObject& object) {
  engine::ScreenRect r = object.GetComponent<engine::RectTransform>()->GetCanvasRect();
  // Elements without a cue animation do not grow or move, so their resting box is already the
  // largest.
  if (auto* animation = object.GetComponent<CueAnimation>()) {
    const float grow = animation->growth;
    // The box grows about its centre, so half of the extra size goes to each side, and the rise is
    // then added to y. With growth 0.5 and rise 30, a box at (100, 40) of 200 by 40 becomes one at
    // (50, 60) of 300 by 60.
    r = {r.x - r.width * grow / 2, r.y - r.height * grow / 2 + animation->rise, r.width * (1 + grow),
         r.height * (1 + grow)};
  }
  return r;
}

// Two boxes overlap when their ranges cross on both axes. The comparisons are strict, so boxes
// that just share an edge pass: one ending at x = 10 and one starting there do not overlap.
bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

TEST_F(HudTest, NothingThatCanShowAtOnceOverlapsAtEitherWindowSize) {
  scenes::ThrowCues cues = scenes::BuildThrowCues(canvas->transform());
  hud->SetThumbnails("Glass", "Metal");
  // One of the text cues at a time (they share a line), the swipe prompt and the rat bonus
  // can all be up with the whole HUD.
  std::vector<engine::GameObject*> shown{&hud->Score->gameObject(),
                                         &hud->Time->gameObject(),
                                         &hud->LeaveText->gameObject(),
                                         &hud->Pause->gameObject(),
                                         &hud->GoodPropsThumbnail->gameObject(),
                                         &hud->BadPropsThumbnail->gameObject(),
                                         hud->ReloadingPanel.get(),
                                         cues.swipeRatCue.get(),
                                         cues.bonusTextCue.get()};
  for (const auto& cue : cues.textCues) {
    SCOPED_TRACE(cue->name);
    for (engine::Vector2 window : {engine::Vector2{1280, 720}, engine::Vector2{640, 360}}) {
      // The size is set before any box is measured, since the layout may differ from one window to
      // the other.
      e.SetScreenSize(window);
      // A fresh copy for each window keeps the text cues apart: just the current one is added,
      // never two that share a line.
      std::vector<engine::GameObject*> all = shown;
      all.push_back(cue.get());
      // Starting j after i compares each pair once and no element with itself; the ten elements
      // make 45 pairs.
      for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
          EXPECT_FALSE(Overlap(LargestBox(*all[i]), LargestBox(*all[j])))
              << all[i]->name << " and " << all[j]->name << " at " << window.x << "x" << window.y;
    }
  }
}

TEST_F(HudTest, TheGameDialogLeavesTheHudAndTheARButtonsClear) {
  // The HUD stays up under the later objectives and the pause dialog, and the pause dialog shows
  // "AR off" and "Move belt" beside it.
  UIPopup& popup = scenes::BuildPopup(canvas->transform());
  popup.Show();  // where showing puts it
  hud->SetThumbnails("Glass", "Metal");
  scenes::ARButtons ar = scenes::BuildARButtons(canvas->transform());
  for (engine::Vector2 window : {engine::Vector2{1280, 720}, engine::Vector2{640, 360}}) {
    e.SetScreenSize(window);
    const engine::ScreenRect dialog = LargestBox(popup.gameObject());
    // Only the dialog is compared with the others here. Overlaps among the HUD elements themselves
    // are covered by the test above.
    for (engine::GameObject* shown :
         {&hud->Score->gameObject(), &hud->Time->gameObject(), &hud->LeaveText->gameObject(),
          &hud->Pause->gameObject(), &hud->GoodPropsThumbnail->gameObject(),
          &hud->BadPropsThumbnail->gameObject(), &ar.reposition->gameObject(), &ar.disableAR->gameObject()})
      EXPECT_FALSE(Overlap(dialog, LargestBox(*shown)))
          << shown->name << " at " << window.x << "x" << window.y;
  }
}

TEST_F(HudTest, ReloadingFlashesForTwoFrames) {
  // The capture has to exist before PlayReloading, or its message would go unrecorded.
  engine::LogCapture log;
  hud->PlayReloading();
  EXPECT_TRUE(hud->ReloadingPanel->activeSelf());
  EXPECT_TRUE(log.Contains("At Play Reloading", engine::LogLevel::Info));
  // The panel must survive the first step and be gone after the second, so the flash is counted in
  // frames and does not depend on their length.
  e.Step();
  EXPECT_TRUE(hud->ReloadingPanel->activeSelf());
  e.Step();
  EXPECT_FALSE(hud->ReloadingPanel->activeSelf());
}

TEST_F(HudTest, EveryPauseHandlerRunsThenClicks) {
  std::vector<int> order;
  // Setting an action adds to the earlier ones instead of replacing them, and they run in the
  // order they were set.
  hud->SetPauseButtonAction([&] { order.push_back(1); });
  hud->SetPauseButtonAction([&] { order.push_back(2); });
  hud->SetPauseButtonAction(nullptr);
  const int before = Clicks();
  ASSERT_TRUE(hud->Pause->Click());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // Each of the three registrations brings its own click sound, even the null one, which has no
  // handler to run. One press therefore gives two entries in the order but three clicks.
  EXPECT_EQ(Clicks() - before, 3);
  hud->ShowPauseButton(false);
  EXPECT_FALSE(hud->Pause->gameObject().activeSelf());
  hud->ShowPauseButton(true);
  EXPECT_TRUE(hud->Pause->gameObject().activeSelf());
}

}  // namespace
}  // namespace game

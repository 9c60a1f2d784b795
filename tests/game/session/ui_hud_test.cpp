// The HUD's texts, thumbnails, cooldown bar, reloading flash and pause button.
#include "game/session/ui_hud.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/scenes/game_screens_builder.h"
#include "game/session/sound_manager.h"

namespace game {
namespace {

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
  for (Case c : {Case{0.00003f, "0.00s"}, Case{23, "23.00s"}, Case{39.9f, "39.90s"}}) {
    hud->SetTimeText(c.time);
    EXPECT_EQ(hud->Time->text, c.shown);
  }
  EXPECT_EQ(hud->SetScoreText(12).Score->text, "Score 12");
  EXPECT_EQ(hud->SetLeaveText(5, "Glass").LeaveText->text, "Collect 5 Glass");
  EXPECT_EQ(hud->SetLeaveText(0, "Metal").LeaveText->text, "Collect 0 Metal");
  EXPECT_EQ(hud->SetLeaveText(-1, "Glass").LeaveText->text, "Collect -1 Glass");
}

TEST_F(HudTest, ThumbnailsShowTheMatchingPicturesOrNone) {
  hud->SetThumbnails("Glass", "Metal");
  EXPECT_EQ(hud->GoodPropsThumbnail->sprite, "thumb_good_Glass");
  EXPECT_EQ(hud->BadPropsThumbnail->sprite, "thumb_bad_Metal");
  EXPECT_TRUE(hud->GoodPropsThumbnail->gameObject().activeSelf());
  EXPECT_TRUE(hud->BadPropsThumbnail->gameObject().activeSelf());

  hud->GoodPropsThumbnails.erase(hud->GoodPropsThumbnails.begin() + 2);  // no "Plastic" picture
  hud->SetThumbnails("Plastic", "Metal");
  EXPECT_EQ(hud->GoodPropsThumbnail->sprite, "");
  EXPECT_TRUE(hud->GoodPropsThumbnail->gameObject().activeSelf());
}

TEST_F(HudTest, FillColourMarksTheShortCooldown) {
  hud->ChangeSliderFillCollor(true);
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
    id = s.onValueChanged.AddListener([this](float v) { values.push_back(v); });
  }
};

TEST_F(HudTest, CooldownBarFillsOverItsTimeThenHides) {
  // 50 frames per second, as a phone would run it.
  engine::Engine* engineNow = &e;
  static_cast<engine::VirtualClock&>(engineNow->clock()).SetFrameSeconds(0.02);
  engine::Slider& slider = *hud->BallThrowCooldown;
  SliderWatch watch(slider);
  hud->PlayCooldownSliderAnimation(0.5f);
  EXPECT_TRUE(slider.gameObject().activeSelf());
  e.RunGameSeconds(0.7);
  EXPECT_FALSE(slider.gameObject().activeSelf());
  EXPECT_GE(watch.values.size(), 22u);
  EXPECT_LE(watch.values.size(), 26u);
  for (size_t i = 1; i < watch.values.size(); ++i) EXPECT_GT(watch.values[i], watch.values[i - 1]);
  EXPECT_LT(watch.values.back(), 1.0f);
  EXPECT_GT(watch.values.back(), 0.9f);
}

TEST_F(HudTest, ReloadingFlashesForTwoFrames) {
  engine::LogCapture log;
  hud->PlayReloading();
  EXPECT_TRUE(hud->ReloadingPanel->activeSelf());
  EXPECT_TRUE(log.Contains("At Play Reloading", engine::LogLevel::Info));
  e.Step();
  EXPECT_TRUE(hud->ReloadingPanel->activeSelf());
  e.Step();
  EXPECT_FALSE(hud->ReloadingPanel->activeSelf());
}

TEST_F(HudTest, EveryPauseHandlerRunsThenClicks) {
  std::vector<int> order;
  hud->SetPauseButtonAction([&] { order.push_back(1); });
  hud->SetPauseButtonAction([&] { order.push_back(2); });
  hud->SetPauseButtonAction(nullptr);
  const int before = Clicks();
  ASSERT_TRUE(hud->Pause->Click());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(Clicks() - before, 3);
  hud->ShowPauseButton(false);
  EXPECT_FALSE(hud->Pause->gameObject().activeSelf());
  hud->ShowPauseButton(true);
  EXPECT_TRUE(hud->Pause->gameObject().activeSelf());
}

}  // namespace
}  // namespace game

// The desktop's Escape key pauses a running game the way the HUD's pause button does, does nothing
// while the button is hidden, and over the pause popup returns to the game as its "Return" does.
#include <gtest/gtest.h>

#include "apps/sortsmash/autoplay_mode.h"
#include "apps/sortsmash/desktop_shortcuts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_simulator.h"
#include "engine/ui/text.h"
#include "game/device/application_manager.h"
#include "game/session/smash_session_controller.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"
#include "player_data_sandbox.h"

namespace app {
namespace {

bool ShowsPause() {
  game::UIPopup* popup = game::UIManager::Instance ? game::UIManager::Instance->PopupScreen.get() : nullptr;
  return popup && popup->IsVisible() && popup->TitleLabel && popup->TitleLabel->text == "Pause";
}

// A single-player game on the autoplay bot's road, with the keys on, up to the running clock.
class EscapeInAGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartSingleplayerGame(e));
    engine::GameObject::Create("Keys").AddComponent<DesktopShortcuts>();
  }
  bool RunUntilTheClockRuns() {
    return e.RunUntil(
        [&] {
          bot.Act();
          auto* s = game::SmashSessionController::Instance;
          return s && s->state() == game::SmashSessionState::Running;
        },
        600);
  }
  void TearDown() override { engine::Time::SetTimeScale(1); }

  engine::LogCapture log;
  testing_support::PlayerDataSandbox playerData;
  engine::Engine e;
  AutoplayBot bot{3, false};
  engine::InputSimulator keys;
};

TEST_F(EscapeInAGame, OpensThePausePopupOnceTheGameRuns) {
  // Before "Got it!" the game is not running: the pause button is hidden and Escape does nothing.
  keys.TapKey(engine::KeyCode::Escape);
  e.RunFrames(2);
  EXPECT_FALSE(ShowsPause());

  ASSERT_TRUE(RunUntilTheClockRuns());
  e.RunFrames(5);
  keys.TapKey(engine::KeyCode::Escape);
  e.RunFrames(2);
  EXPECT_TRUE(ShowsPause());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(EscapeInAGame, AgainOverThePausePopupReturnsToTheGame) {
  ASSERT_TRUE(RunUntilTheClockRuns());
  keys.TapKey(engine::KeyCode::Escape);
  e.RunFrames(2);
  ASSERT_TRUE(ShowsPause());
  const float frozen = game::SmashSessionController::Instance->remainingTime();
  e.RunFrames(30);
  EXPECT_EQ(game::SmashSessionController::Instance->remainingTime(), frozen);

  keys.TapKey(engine::KeyCode::Escape);
  e.RunFrames(2);
  EXPECT_FALSE(ShowsPause());
  EXPECT_FALSE(game::UIManager::Instance->isPauseShown());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  e.RunFrames(30);
  EXPECT_LT(game::SmashSessionController::Instance->remainingTime(), frozen);  // the clock runs again
  EXPECT_EQ(game::SmashSessionController::Instance->state(), game::SmashSessionState::Running);

  // And the next Escape pauses once more, as the first did.
  keys.TapKey(engine::KeyCode::Escape);
  e.RunFrames(2);
  EXPECT_TRUE(ShowsPause());
}

TEST_F(EscapeInAGame, TwoEscapesAtOnceAreOnePressEachFrameNotAToggleWithinOne) {
  ASSERT_TRUE(RunUntilTheClockRuns());
  // Two presses that reach the game between two frames: the first frame sees one press and
  // pauses; the pause is not answered by the same press.
  keys.TapKey(engine::KeyCode::Escape);
  keys.TapKey(engine::KeyCode::Escape);
  e.Step();
  EXPECT_TRUE(ShowsPause());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  e.Step();  // the first release
  EXPECT_TRUE(ShowsPause());
  e.Step();  // the second press returns
  EXPECT_FALSE(ShowsPause());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(DesktopShortcutsTest, ControlQQuitsThroughTheApplicationManagerAndQAloneDoesNot) {
  engine::LogCapture log;
  engine::Engine e;
  engine::GameObject& keys = engine::GameObject::Create("Keys");
  keys.AddComponent<game::ApplicationManager>();
  keys.AddComponent<DesktopShortcuts>();
  engine::InputSimulator input;
  input.TapKey(engine::KeyCode::Q);
  e.RunFrames(3);
  EXPECT_FALSE(e.quitRequested);

  input.PressKey(engine::KeyCode::LeftControl);
  e.Step();
  input.TapKey(engine::KeyCode::Q);
  e.RunFrames(2);
  EXPECT_TRUE(e.quitRequested);
}

}  // namespace
}  // namespace app

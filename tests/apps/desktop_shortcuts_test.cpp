// The desktop's Escape key pauses a running game the way the HUD's pause button does, and does
// nothing while the button is hidden or the game is already paused.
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

TEST(DesktopShortcutsTest, EscapeOpensThePausePopupOnceTheGameRuns) {
  engine::LogCapture log;
  testing_support::PlayerDataSandbox playerData;
  engine::Engine e;
  AutoplayBot bot(3, false);
  ASSERT_TRUE(StartSingleplayerGame(e));
  engine::GameObject::Create("Keys").AddComponent<DesktopShortcuts>();
  engine::InputSimulator keys;

  // Before "Got it!" the game is not running: the pause button is hidden and Escape does nothing.
  keys.TapKey(engine::KeyCode::Escape);
  e.RunFrames(2);
  EXPECT_FALSE(ShowsPause());

  bool running = e.RunUntil(
      [&] {
        bot.Act();
        auto* s = game::SmashSessionController::Instance;
        return s && s->state() == game::SmashSessionState::Running;
      },
      600);
  ASSERT_TRUE(running);
  e.RunFrames(5);
  keys.TapKey(engine::KeyCode::Escape);
  e.RunFrames(2);
  EXPECT_TRUE(ShowsPause());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  engine::Time::SetTimeScale(1);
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

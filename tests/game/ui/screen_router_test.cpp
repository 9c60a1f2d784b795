// The screen router: one full screen up at a time, the backdrop switched with it, every change
// logged at debug level.
#include "game/ui/screen_router.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "game/ui/ui_base_screen.h"

namespace game {
namespace {

// Builds plain screens on a canvas and hands them to a router, without the game's scene. The
// engine is declared before the other members, so it exists when the constructor creates objects
// and is destroyed after the router.
class ScreenRouterTest : public ::testing::Test {
 protected:
  ScreenRouterTest() {
    engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("Canvas");
    auto make = [&](Screen screen, bool shown) {
      engine::RectTransform& rect =
          engine::UIBuilder::CreateRect(canvas.transform(), ToText(screen), engine::UILayout::Fill());
      UIBaseScreen& view = rect.gameObject().AddComponent<UIBaseScreen>();
      // A new screen counts as visible, so those that should start down have to be hidden here.
      if (!shown) view.Hide();
      views[screen] = &view;
    };
    make(Screen::None, true);  // the backdrop, built shown as the game's is
    for (Screen s : {Screen::MainMenu, Screen::Lobby, Screen::JoinRoom, Screen::Room, Screen::HUD})
      make(s, false);
    // The router asks for each view by its Screen value and gets null for one that was never made,
    // such as EndGame. Using find rather than the index operator matters: indexing would insert a
    // null entry that Up() would then dereference.
    router.SetViews([this](Screen s) {
      auto it = views.find(s);
      return it == views.end() ? nullptr : it->second;
    });
  }

  // Lists the visible screens in the order of the Screen values, since the map is sorted by key.
  // None is left out because its view is the backdrop, which is checked separately.
  std::vector<std::string> Up() const {
    std::vector<std::string> up;
    for (auto& [screen, view] : views)
      if (screen != Screen::None && view->IsVisible()) up.push_back(ToText(screen));
    return up;
  }

  engine::Engine e;
  std::map<Screen, UIBaseScreen*> views;
  ScreenRouter router;
};

TEST_F(ScreenRouterTest, EachStepLeavesOnlyItsScreenUpAndSwitchesTheBackdropAsAsked) {
  struct Step {
    const char* what;
    std::function<void(ScreenRouter&)> act;
    Screen current;
    std::vector<std::string> up;
    bool backdrop;
  };
  const std::vector<Step> steps = {
      {"menu", [](ScreenRouter& r) { r.Show(Screen::MainMenu); }, Screen::MainMenu, {"MainMenu"}, true},
      {"lobby", [](ScreenRouter& r) { r.Show(Screen::Lobby); }, Screen::Lobby, {"Lobby"}, true},
      {"leaving another screen keeps the lobby",
       [](ScreenRouter& r) { r.Leave(Screen::JoinRoom); },
       Screen::Lobby,
       {"Lobby"},
       true},
      {"join list", [](ScreenRouter& r) { r.Show(Screen::JoinRoom); }, Screen::JoinRoom, {"JoinRoom"}, true},
      {"room", [](ScreenRouter& r) { r.Show(Screen::Room, Backdrop::On); }, Screen::Room, {"Room"}, true},
      {"game", [](ScreenRouter& r) { r.Show(Screen::HUD, Backdrop::Off); }, Screen::HUD, {"HUD"}, false},
      {"summary", [](ScreenRouter& r) { r.Leave(Screen::HUD); }, Screen::None, {}, false},
      {"absent screen",
       [](ScreenRouter& r) { r.Show(Screen::EndGame, Backdrop::On); },
       Screen::EndGame,
       {},
       true},
      {"menu again", [](ScreenRouter& r) { r.Show(Screen::MainMenu); }, Screen::MainMenu, {"MainMenu"}, true},
  };
  // The steps share one router, so each starts where the one before ended and their order matters.
  // "summary" leaves the HUD with the backdrop still off, and "absent screen" then turns it on
  // although no view exists for EndGame; the router still takes EndGame as current.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(router);
    EXPECT_EQ(router.Current(), step.current);
    EXPECT_EQ(Up(), step.up);
    EXPECT_EQ(router.BackdropOn(), step.backdrop);
    EXPECT_EQ(views[Screen::None]->IsVisible(), step.backdrop);
  }
}

TEST_F(ScreenRouterTest, AScreenShownBehindItsBackGoesWithTheNextChange) {
  router.Show(Screen::MainMenu);
  // Shown on the view directly, so the router still holds MainMenu as current. The next Show must
  // therefore take down more than the current screen.
  views[Screen::Lobby]->Show();  // as a scene built shown would be
  router.Show(Screen::JoinRoom);
  EXPECT_EQ(Up(), std::vector<std::string>{"JoinRoom"});
  views[Screen::Room]->Show();
  // Room was shown past the router while JoinRoom is current: leaving it hides Room and keeps
  // JoinRoom up.
  router.Leave(Screen::Room);  // not the router's, yet it goes when left
  EXPECT_EQ(Up(), std::vector<std::string>{"JoinRoom"});
}

TEST_F(ScreenRouterTest, EveryChangeIsLoggedAtDebugLevelAndARepeatIsNot) {
  engine::LogCapture log;
  // Three calls make two changes: None to MainMenu, a silent repeat, then MainMenu to HUD. The
  // "(backdrop)" suffix belongs to a change that ends with the backdrop on.
  router.Show(Screen::MainMenu);
  router.Show(Screen::MainMenu);
  router.Show(Screen::HUD, Backdrop::Off);
  EXPECT_TRUE(log.Contains("Screen None -> MainMenu (backdrop)", engine::LogLevel::Debug));
  EXPECT_TRUE(log.Contains("Screen MainMenu -> HUD", engine::LogLevel::Debug));
  int changes = 0;
  // Searching backwards from position 0 can match only at the start of the line, so a line that
  // merely contains "Screen " further on is not counted.
  for (const engine::LogLine& line : log.Lines())
    if (line.text.rfind("Screen ", 0) == 0) ++changes;
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace game

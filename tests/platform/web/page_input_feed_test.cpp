// The page's events as the engine reads them a frame later.
#include "platform/web/page_input_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "platform/gestures/gestures.h"

namespace platform {
namespace {

using engine::Input;
using engine::KeyCode;
using engine::Vector2;

// The engine is declared first, so it exists before the feed and outlives it. Events given to the
// feed show in Input after the next Step, which is why each check follows one.
class PageInputFeedTest : public ::testing::Test {
 protected:
  engine::Engine e;
  PageInputFeed feed;
};

TEST_F(PageInputFeedTest, MouseButtonsPressMoveAndReleaseWhereTheDesktopsDo) {
  // The page numbers the secondary button 2 and Input numbers it 1. The result tells the page
  // whether the event belongs to the game alone, so that the browser's own action is held back.
  EXPECT_TRUE(feed.MouseDown(2, {100, 200})) << "the secondary button is the game's: no menu";
  e.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::mousePosition(), (engine::Vector3{100, 200, 0}));
  feed.MouseMove({300, 50}, false);  // off the canvas, the button still held: the drag goes on
  e.Step();
  EXPECT_EQ(Input::mousePosition(), (engine::Vector3{300, 50, 0}));
  feed.MouseUp(2, {310, 40});
  e.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(1));

  feed.MouseMove({5, 5}, false);  // off the canvas with nothing held: not the game's
  feed.MouseUp(0, {5, 5});        // a release of a button never pressed on the canvas
  EXPECT_FALSE(feed.MouseDown(3, {5, 5})) << "the back button is the browser's";
  e.Step();
  // Still the place of the last release: neither the move, the stray release nor the back button
  // at (5, 5) left a trace.
  EXPECT_EQ(Input::mousePosition(), (engine::Vector3{310, 40, 0}));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(PageInputFeedTest, KeysPressRepeatTypeAndRelease) {
  // The text comes from the first argument and the KeyCode from the second, the physical key. The
  // last argument marks a repeat, which types again without counting as a new press.
  EXPECT_TRUE(feed.KeyDown("w", "KeyW", false, false, false));
  e.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_EQ(Input::inputString(), "w");
  EXPECT_TRUE(feed.KeyDown("w", "KeyW", false, false, true));
  e.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyDownOrRepeat(KeyCode::W)) << "a repeat of a held key";
  EXPECT_EQ(Input::inputString(), "w");
  // The release names "W" where the press named "w", so the two are matched by the code "KeyW";
  // matching by text would leave the key held.
  feed.KeyUp("W", "KeyW");  // Shift came down meanwhile: the same key
  e.Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));

  struct Case {
    const char* key;
    const char* code;
    bool control;
    bool gamesAlone;
    const char* typed;
  };
  const std::vector<Case> cases = {
      {"Escape", "Escape", false, true, ""}, {" ", "Space", false, true, " "},
      {"r", "KeyR", true, false, ""},        {"F5", "F5", false, false, ""},
      {"Dead", "Quote", false, false, ""},   {"\xC3\xA9", "Digit2", false, true, "\xC3\xA9"},
  };
  // Each row checks the result and the typed text separately: Escape is the game's but types
  // nothing, while R with Control held is left to the browser and types nothing. The last row is
  // typed from its key text although its code is Digit2.
  for (const Case& c : cases) {
    EXPECT_EQ(feed.KeyDown(c.key, c.code, c.control, false, false), c.gamesAlone) << c.key;
    e.Step();
    EXPECT_EQ(Input::inputString(), c.typed) << c.key;
    // Releasing and stepping leaves nothing held, so the next row starts with a fresh press.
    feed.KeyUp(c.key, c.code);
    e.Step();
  }
}

TEST_F(PageInputFeedTest, APageThatLosesTheFocusLetsGoOfWhatWasHeld) {
  feed.KeyDown("d", "KeyD", false, false, false);
  feed.MouseDown(0, {40, 60});
  e.Step();
  ASSERT_TRUE(Input::GetKey(KeyCode::D));
  ASSERT_TRUE(Input::GetMouseButton(0));
  // LetGo takes no position or key, so the feed has to remember what is held and where the pointer
  // was last.
  feed.LetGo();
  e.Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::D));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), (engine::Vector3{40, 60, 0})) << "let go where it was";
  feed.KeyUp("d", "KeyD");  // the release the page hears once it has the focus again
  e.Step();
  // LetGo already released D, so the late event must not produce a second release.
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::D));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(PageInputFeedTest, AFingerIsThePointerAndTwoPinchTheObjectBetweenThem) {
  engine::GameObject& cam = engine::GameObject::Create("Camera");
  cam.tag = "MainCamera";
  cam.transform().SetPosition({0, 0, -5});
  auto& camera = cam.AddComponent<engine::Camera>();
  engine::GameObject& belt = engine::GameObject::Create("Belt");
  belt.AddComponent<engine::BoxCollider>();
  auto& pinch = belt.AddComponent<PinchGesture>();
  engine::GameObject::Create("Gestures").AddComponent<GestureRecognizer>(MakeMouseGestureSource());
  e.Step();
  const engine::Vector3 c3 = camera.WorldToScreenPoint({0, 0, 0});
  // The belt's centre on the screen. The fingers are placed evenly on both sides of it, so their
  // midpoint stays on the belt while they spread.
  const Vector2 c{c3.x, c3.y};

  // The first number identifies the finger: 7 and 9 name the same two fingers in the later move
  // and end events.
  EXPECT_TRUE(feed.TouchStart({{7, c + Vector2{-40, 0}}}));
  e.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::touchCount(), 1);
  feed.TouchStart({{9, c + Vector2{40, 0}}});
  // The second finger lands and both move within one frame. The starting distance of 80 pixels
  // must survive that, since the scale is 120 / 80 = 1.5.
  feed.TouchMove({{7, c + Vector2{-60, 0}}, {9, c + Vector2{60, 0}}});
  e.Step();
  EXPECT_NEAR(pinch.transform().localScale().x, 1.5f, 1e-4f) << "spread from 80 to 120 pixels";
  EXPECT_TRUE(Input::GetMouseButton(0)) << "the first finger's press holds still";
  // Finger 7 is now at -60, but the pointer stays at -40, where it pressed. Once a second finger
  // is down the pointer stops following, so a pinch is not also a drag.
  EXPECT_EQ(Input::mousePosition(), (engine::Vector3{c.x - 40, c.y, 0}));
  feed.TouchEnd({{7, c + Vector2{-60, 0}}, {9, c + Vector2{60, 0}}});
  e.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The release comes at the held position too, not at the -60 given by the end event.
  EXPECT_EQ(Input::mousePosition(), (engine::Vector3{c.x - 40, c.y, 0}));
}

// Uses no fixture because PageInputFeedTest would bring an engine with it. The presses and the
// wheel report that the game did not take them; a touch is still claimed.
TEST(PageInputFeedWithoutAnEngine, DropsEverything) {
  PageInputFeed feed;
  EXPECT_FALSE(feed.MouseDown(0, {1, 1}));
  EXPECT_FALSE(feed.KeyDown("a", "KeyA", false, false, false));
  EXPECT_FALSE(feed.Wheel({1, 1}, {0, 1}));
  EXPECT_TRUE(feed.TouchStart({{1, {1, 1}}})) << "still not the page's to scroll";
  feed.TouchEnd({{1, {1, 1}}});
  feed.LetGo();
  // Created only after the events, so this frame would show any that the feed had stored instead
  // of dropping.
  engine::Engine e;
  e.Step();
  EXPECT_FALSE(Input::anyKey()) << "nothing held over from before the engine";
}

}  // namespace
}  // namespace platform

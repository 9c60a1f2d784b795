// The browser's pointer, wheel and key events as the engine's input.
#include "platform/web/web_input_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using engine::KeyCode;
using engine::Vector2;

TEST(WebInputMapping, CanvasPointsBecomeGamePixelsFromTheBottomLeft) {
  // The css point counts from the top-left corner with y down; the expected game point counts from
  // the bottom-left with y up.
  struct Case {
    const char* what;
    CanvasGeometry canvas;
    Vector2 css;
    Vector2 game;
  };
  // The scale is 1280 / 640 = 2. The centre shows the flip: x is 320 * 2 = 640 and y is 720 - 180
  // * 2 = 360.
  const CanvasGeometry sharp{
      .cssWidth = 640, .cssHeight = 360, .pixelWidth = 1280, .pixelHeight = 720, .devicePixelRatio = 2};
  // The buffer decides the scale when it has a size: 1280 / 800 = 1.6 takes x from 400 to 640,
  // although the ratio is 1. With no buffer, a ratio of 1.5 makes the height 360 * 1.5 = 540, so y
  // is 540 - 60 * 1.5 = 450. A ratio of 0 must not collapse the point to zero, so y is 200 - 20 =
  // 180.
  const std::vector<Case> cases = {
      {"top-left corner", sharp, {0, 0}, {0, 720}},
      {"centre", sharp, {320, 180}, {640, 360}},
      {"bottom-right corner", sharp, {640, 360}, {1280, 0}},
      {"a buffer smaller than CSS times the ratio scales by the buffer",
       {.cssWidth = 800, .cssHeight = 450, .pixelWidth = 1280, .pixelHeight = 720, .devicePixelRatio = 1},
       {400, 0},
       {640, 720}},
      {"a canvas without its buffer yet falls back on the ratio",
       {.cssWidth = 640, .cssHeight = 360, .pixelWidth = 0, .pixelHeight = 0, .devicePixelRatio = 1.5f},
       {100, 60},
       {150, 450}},
      {"no ratio at all counts as 1",
       {.cssWidth = 300, .cssHeight = 200, .devicePixelRatio = 0},
       {10, 20},
       {10, 180}},
  };
  for (const Case& c : cases) {
    const Vector2 got = CanvasToGamePixels(c.css.x, c.css.y, c.canvas);
    EXPECT_NEAR(got.x, c.game.x, 1e-3f) << c.what;
    EXPECT_NEAR(got.y, c.game.y, 1e-3f) << c.what;
  }
}

TEST(WebInputMapping, MouseButtonsAreTheDesktopsLeftRightMiddle) {
  // The DOM counts left, middle, right as 0, 1, 2, while the engine wants left, right, middle, so
  // 1 and 2 change places. The DOM's further buttons give -1, which callers must not take for a
  // button index.
  EXPECT_EQ(MouseButtonFromDom(0), 0);
  EXPECT_EQ(MouseButtonFromDom(2), 1) << "the secondary button is the right one";
  EXPECT_EQ(MouseButtonFromDom(1), 2);
  EXPECT_EQ(MouseButtonFromDom(3), -1);
  EXPECT_EQ(MouseButtonFromDom(4), -1);
}

TEST(WebInputMapping, KeysReadLettersByLayoutAndTheRestByPlace) {
  struct Case {
    // In the DOM, key is what the press types under the current layout and modifiers, while code
    // names the physical place whatever the layout.
    const char* key;
    const char* code;
    KeyCode expected;
  };
  // A Latin letter in key wins over the place; other characters generally go by code. Plus needs
  // both: at the Equal place it is the equals key, but at BracketRight it is a plus key. Function
  // keys stop at F1 and F12, so F0 and F13 give None.
  const std::vector<Case> cases = {
      {"w", "KeyW", KeyCode::W},
      {"W", "KeyW", KeyCode::W},         // with Shift held
      {"q", "KeyA", KeyCode::Q},         // a layout whose A place types q: the letter counts
      {"\xD1\x84", "KeyA", KeyCode::A},  // a Cyrillic layout: the place names the letter
      {"!", "Digit1", KeyCode::Alpha1},  // Shift+1 is still the 1 key
      {"<", "Comma", KeyCode::Comma},    // Shift+, twists as , does
      {".", "Period", KeyCode::Period},
      {"ArrowUp", "ArrowUp", KeyCode::UpArrow},
      {"Enter", "Enter", KeyCode::Return},
      {"Enter", "NumpadEnter", KeyCode::KeypadEnter},
      {"Escape", "Escape", KeyCode::Escape},
      {" ", "Space", KeyCode::Space},
      {"Shift", "ShiftRight", KeyCode::RightShift},
      {"Control", "ControlLeft", KeyCode::LeftControl},
      {"F1", "F1", KeyCode::F1},
      {"F12", "F12", KeyCode::F12},
      {"F13", "F13", KeyCode::None},
      {"F0", "F0", KeyCode::None},
      {"+", "NumpadAdd", KeyCode::Plus},
      {"+", "Equal", KeyCode::Equals},       // Shift+= reads as the equals key, as on the desktop
      {"+", "BracketRight", KeyCode::Plus},  // a layout with a plus key of its own
      {"Meta", "MetaLeft", KeyCode::None},
      {"Unidentified", "", KeyCode::None},
  };
  // Both inputs go into the failure text, since several rows share a key or a code and neither
  // alone would name the row.
  for (const Case& c : cases)
    EXPECT_EQ(KeyFromDom(c.key, c.code), c.expected) << "key " << c.key << ", code " << c.code;
}

TEST(WebInputMapping, OnlyAPrintableCharacterWithoutAShortcutTypes) {
  // An empty typed string means that the key press adds no text. Control or meta alone is enough
  // to cause that, as the two shortcut rows show.
  struct Case {
    std::string key;
    bool control, meta;
    std::string typed;
  };
  // What counts is one character, not one byte: é takes two bytes and the emoji four, and both
  // pass whole. Names such as Enter are longer than one character and type nothing. DEL (0x7F) is
  // a single byte but not printable, and a lone lead byte is not a character.
  const std::vector<Case> cases = {
      {"a", false, false, "a"},
      {"A", false, false, "A"},
      {" ", false, false, " "},
      {"\xC3\xA9", false, false, "\xC3\xA9"},                  // é
      {"\xF0\x9F\x98\x80", false, false, "\xF0\x9F\x98\x80"},  // an emoji
      {"Enter", false, false, ""},
      {"Backspace", false, false, ""},
      {"Dead", false, false, ""},
      {"a", true, false, ""},
      {"v", false, true, ""},
      {"\xC3", false, false, ""},  // a broken sequence
      {"\x7F", false, false, ""},
      {"", false, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedText(c.key, c.control, c.meta), c.typed) << c.key;
}

TEST(WebInputMapping, WheelDeltasBecomeNotchesAwayFromThePlayer) {
  struct Case {
    const char* what;
    // As the DOM gives them: positive is right for dx and down for dy. The vertical sign is
    // flipped on the way to notches, the horizontal one is kept.
    double dx, dy;
    WheelDeltaMode mode;
    bool shift;
    Vector2 notches;
  };
  // One notch is 100 pixels, 3 lines or 1 page: -3 lines give 1, 2 pages give -2 and -50 pixels
  // give 0.5. With Shift, a dx of 100 becomes a y of -1 and leaves x at 0, while a delta that is
  // already vertical keeps its axis.
  const std::vector<Case> cases = {
      {"a notch towards the player", 0, 100, WheelDeltaMode::Pixel, false, {0, -1}},
      {"a notch away, in lines", 0, -3, WheelDeltaMode::Line, false, {0, 1}},
      {"a page", 0, 2, WheelDeltaMode::Page, false, {0, -2}},
      {"half a notch of a touchpad", 0, -50, WheelDeltaMode::Pixel, false, {0, 0.5f}},
      {"sideways", 100, 0, WheelDeltaMode::Pixel, false, {1, 0}},
      {"Shift turns the browser's wheel sideways: it counts as vertical",
       100,
       0,
       WheelDeltaMode::Pixel,
       true,
       {0, -1}},
      {"Shift with a vertical delta stays vertical", 0, -100, WheelDeltaMode::Pixel, true, {0, 1}},
  };
  for (const Case& c : cases) {
    // The mode goes in as a plain number because that is how the browser event carries it.
    const Vector2 got = WheelNotches(c.dx, c.dy, static_cast<int>(c.mode), c.shift);
    EXPECT_NEAR(got.x, c.notches.x, 1e-5f) << c.what;
    EXPECT_NEAR(got.y, c.notches.y, 1e-5f) << c.what;
  }
}

}  // namespace
}  // namespace platform

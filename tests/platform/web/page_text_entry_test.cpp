// The page's text box over the game's text fields: where it lies, what the player's typing in it
// does to the field, and when it takes and gives up the focus.
#include "platform/web/page_text_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_test_fixture.h"

namespace platform {
namespace {

using engine::ScreenRect;
using engine::Vector2;

TEST(PageTextEntry, GameRectsBecomeCanvasCssPixelsFromTheTopLeft) {
  struct Case {
    const char* what;
    CanvasGeometry canvas;
    ScreenRect game;
    CssRect css;
  };
  const CanvasGeometry sharp{
      .cssWidth = 640, .cssHeight = 360, .pixelWidth = 1280, .pixelHeight = 720, .devicePixelRatio = 2};
  const std::vector<Case> cases = {
      {"a field near the top on a sharp canvas", sharp, {200, 600, 400, 80}, {100, 20, 200, 40}},
      {"the whole screen", sharp, {0, 0, 1280, 720}, {0, 0, 640, 360}},
      {"a canvas without its buffer yet falls back on the ratio",
       {.cssWidth = 400, .cssHeight = 300, .devicePixelRatio = 1.5f},
       {150, 300, 300, 60},
       {100, 60, 200, 40}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameRectToCanvasCss(c.game, c.canvas), c.css) << c.what;
    // The box's corner is where a tap on the field's top-left corner lands in the game.
    const Vector2 corner = CanvasToGamePixels(c.css.left, c.css.top, c.canvas);
    EXPECT_FLOAT_EQ(corner.x, c.game.x) << c.what;
    EXPECT_FLOAT_EQ(corner.y, c.game.yMax()) << c.what;
  }
}

TEST(PageTextEntry, TheBoxsNewTextIsOneEditWhereThePlayerMadeIt) {
  struct Case {
    const char* what;
    std::string before, after;
    int caret;
    TextEdit edit;
  };
  const std::vector<Case> cases = {
      {"a letter typed at the end", "Bo", "Bob", 3, {2, 0, "b"}},
      {"a letter typed in the middle", "Bb", "Bob", 2, {1, 0, "o"}},
      {"a repeated letter typed first", "ss", "sss", 1, {0, 0, "s"}},
      {"a repeated letter typed last", "ss", "sss", 3, {2, 0, "s"}},
      {"the caret unknown: the texts' common end is kept first", "ss", "sss", -1, {0, 0, "s"}},
      {"Backspace at the end", "Bob", "Bo", 2, {2, 1, ""}},
      {"a word the keyboard corrected", "teh cat", "the cat", 3, {1, 2, "he"}},
      {"a composition's whole word",
       "Name",
       "Name\xe6\x97\xa5\xe6\x9c\xac",
       6,
       {4, 0, "\xe6\x97\xa5\xe6\x9c\xac"}},
      {"a two-byte character removed whole", "Zo\xc3\xab", "Zo", 2, {2, 1, ""}},
      {"everything chosen and typed over", "Bottle27", "x", 1, {0, 8, "x"}},
      {"nothing changed", "same", "same", 4, {4, 0, ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(EditBetween(c.before, c.after, c.caret), c.edit) << c.what;
}

TEST(PageTextEntry, ATapsFocusWaitsForTheGameThenFollowsItsField) {
  PageTextEntry entry;
  const PageTextField name{{100, 20, 200, 40}, "Bottle27", 20, false};
  TextBoxCommand tapped = entry.Tapped(name);
  EXPECT_EQ(tapped.step, TextBoxStep::Focus);
  EXPECT_TRUE(tapped.setText);
  EXPECT_EQ(tapped.field, name);
  // The game takes the press a frame or two later: the box keeps the focus meanwhile.
  for (int i = 0; i < PageTextEntry::kTapGraceFrames; ++i)
    EXPECT_EQ(entry.AfterFrame({}).step, TextBoxStep::Keep);
  EXPECT_EQ(entry.AfterFrame(name).step, TextBoxStep::Keep);

  // The player types; the game's field cuts the text to its limit, and the box is told.
  EXPECT_EQ(entry.BoxChanged("Bottle27x", 9), (TextEdit{8, 0, "x"}));
  EXPECT_EQ(entry.AfterFrame(PageTextField{name.rect, "Bottle27x", 20, false}).step, TextBoxStep::Keep);
  entry.BoxChanged("Bottle27xy", 10);
  TextBoxCommand cut = entry.AfterFrame(PageTextField{name.rect, "Bottle27x", 20, false});
  EXPECT_EQ(cut.step, TextBoxStep::Update);
  EXPECT_TRUE(cut.setText);
  EXPECT_EQ(cut.field.text, "Bottle27x");
  // A field that moves (the page resized) moves the box, its text left alone.
  TextBoxCommand moved = entry.AfterFrame(PageTextField{{50, 10, 100, 20}, "Bottle27x", 20, false});
  EXPECT_EQ(moved.step, TextBoxStep::Update);
  EXPECT_FALSE(moved.setText);

  // The field loses the focus in the game: the box is blurred, and its blur event ends nothing more.
  EXPECT_EQ(entry.AfterFrame({}).step, TextBoxStep::Blur);
  EXPECT_FALSE(entry.BoxBlurred());
  EXPECT_EQ(entry.AfterFrame({}).step, TextBoxStep::Keep);
}

TEST(PageTextEntry, ATapTheGameDoesNotTakeGivesTheFocusBack) {
  PageTextEntry entry;
  entry.Tapped({{0, 0, 10, 10}, "", 0, false});
  for (int i = 0; i < PageTextEntry::kTapGraceFrames; ++i) entry.AfterFrame({});
  EXPECT_EQ(entry.AfterFrame({}).step, TextBoxStep::Blur);
  EXPECT_FALSE(entry.boxFocused());
}

TEST(PageTextEntry, AFieldTheGameFocusesItselfGetsTheBoxOnceAndAPutAwayBoxStaysAway) {
  PageTextEntry entry;
  const PageTextField room{{0, 0, 300, 40}, "", 0, true};
  TextBoxCommand focus = entry.AfterFrame(room);
  EXPECT_EQ(focus.step, TextBoxStep::Focus);
  EXPECT_TRUE(focus.field.password);
  // The player puts the keyboard away: the game's edit ends, and the box is not forced back.
  EXPECT_TRUE(entry.BoxBlurred());
  EXPECT_EQ(entry.AfterFrame(room).step, TextBoxStep::Keep);
  EXPECT_EQ(entry.AfterFrame({}).step, TextBoxStep::Keep);
  // Focused again later: the box comes back.
  EXPECT_EQ(entry.AfterFrame(room).step, TextBoxStep::Focus);
}

// The real UI: a 1920x1080 game on a 960x540 CSS canvas (density 2), one name field.
class PageTextEntryOnTheUI : public engine::testing::UITest {
 protected:
  PageTextEntryOnTheUI() {
    field.characterLimit = 5;
    field.onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
  }
  const CanvasGeometry canvasBox{
      .cssWidth = 960, .cssHeight = 540, .pixelWidth = 1920, .pixelHeight = 1080, .devicePixelRatio = 2};
  engine::InputField& field = engine::UIBuilder::CreateInputField(
      canvas.transform(), "Name", "Your name", engine::UILayout::Centered({0, 200}, {400, 80}));
  std::vector<std::string> changes;
};

TEST_F(PageTextEntryOnTheUI, ATapFindsTheFieldUnlessSomethingLiesOverIt) {
  const Vector2 onField{960, 740}, beside{960, 300};
  EXPECT_EQ(TextFieldAt(onField), &field);
  EXPECT_EQ(TextFieldAt(beside), nullptr);
  const PageTextField shown = DescribeTextField(field, canvasBox);
  EXPECT_EQ(shown.rect, (CssRect{380, 150, 200, 40}));
  EXPECT_EQ(shown.characterLimit, 5);
  EXPECT_FALSE(shown.password);

  field.interactable = false;
  EXPECT_EQ(TextFieldAt(onField), nullptr);
  field.interactable = true;
  // A popup's blocker over the field takes the tap.
  engine::UIBuilder::CreatePanel(canvas.transform(), "Blocker");
  EXPECT_EQ(TextFieldAt(onField), nullptr);
}

TEST_F(PageTextEntryOnTheUI, TheBoxsEditsTypeIntoTheFocusedFieldAsKeysDo) {
  EXPECT_EQ(FocusedTextField(), nullptr);
  Click({960, 740});
  ASSERT_EQ(FocusedTextField(), &field);
  PageTextEntry entry;
  entry.Tapped(DescribeTextField(field, canvasBox));
  ApplyTextEdit(field, entry.BoxChanged("Ann", 3));
  ApplyTextEdit(field, entry.BoxChanged("JoAnn", 2));  // "Jo" typed at the start
  EXPECT_EQ(field.text(), "JoAnn");
  EXPECT_EQ(field.caretPosition(), 2);
  EXPECT_EQ(entry.AfterFrame(DescribeTextField(field, canvasBox)).step, TextBoxStep::Keep);
  // Past the field's limit, then a control character a keyboard sent: the field keeps its rules,
  // and the box is given the field's text back.
  ApplyTextEdit(field, entry.BoxChanged("JoAnnx", 6));
  ApplyTextEdit(field, entry.BoxChanged("Jo\tAnnx", 3));
  EXPECT_EQ(field.text(), "JoAnn");
  TextBoxCommand back = entry.AfterFrame(DescribeTextField(field, canvasBox));
  EXPECT_EQ(back.step, TextBoxStep::Update);
  EXPECT_TRUE(back.setText);
  EXPECT_EQ(back.field.text, "JoAnn");
  ApplyTextEdit(field, entry.BoxChanged("Jon", 3));  // the rest chosen and typed over
  EXPECT_EQ(field.text(), "Jon");
  EXPECT_EQ(changes, (std::vector<std::string>{"Ann", "JoAnn", "JoAn", "JoA", "Jo", "Jon"}));
}

}  // namespace
}  // namespace platform

// Typing into an input field: focus by a press, keys through Input, end of editing.
#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// Feeds simulated clicks, text and keys to an input field and checks its text, caret, focus and
// notifications. Typing has an effect only after a click has given the field focus; Return or a
// press elsewhere ends the edit and reports the final text once. The fixture records changes and
// ended edits in separate lists, so tests can also tell when nothing was reported.
constexpr Vector2 kField{960, 540};

class InputFieldTest : public UITest {
 protected:
  InputFieldTest() {
    field.onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
    field.onEndEdit.AddListener([this](const std::string& t) { endEdits.push_back(t); });
  }
  // One step is enough for typed text to reach the focused field.
  void TypeFrame(std::string_view text) {
    sim.Type(text);
    e.Step();
  }
  // A tap is a key going down and up again, so two frames run to leave the key released before the
  // next input.
  void KeyFrames(KeyCode key) {
    sim.TapKey(key);
    e.RunFrames(2);
  }

  InputField& field = UIBuilder::CreateInputField(canvas.transform(), "Name", "Enter name",
                                                  UILayout::Centered({0, 0}, {400, 80}));
  std::vector<std::string> changes, endEdits;
};

TEST_F(InputFieldTest, ClickFocusesTypingEditsAndReturnEnds) {
  TypeFrame("ignored");  // not focused yet
  EXPECT_EQ(field.text(), "");
  EXPECT_TRUE(field.showsPlaceholder());
  Click(kField);
  ASSERT_TRUE(field.isFocused());
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), &field.gameObject());
  TypeFrame("abc");
  EXPECT_EQ(field.text(), "abc");
  EXPECT_EQ(field.caretPosition(), 3);
  KeyFrames(KeyCode::Backspace);
  EXPECT_EQ(field.text(), "ab");
  // Moves the caret from 2 to 1, so the X lands between the letters. Home then brings it to 0,
  // where Delete removes the "a" after it.
  KeyFrames(KeyCode::LeftArrow);
  TypeFrame("X");
  EXPECT_EQ(field.text(), "aXb");
  KeyFrames(KeyCode::Home);
  KeyFrames(KeyCode::Delete);
  EXPECT_EQ(field.text(), "Xb");
  // Four entries for four edits: moving the caret reports no change.
  EXPECT_EQ(changes, (std::vector<std::string>{"abc", "ab", "aXb", "Xb"}));
  EXPECT_TRUE(endEdits.empty());
  KeyFrames(KeyCode::Return);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(endEdits, (std::vector<std::string>{"Xb"}));
  TypeFrame("more");
  EXPECT_EQ(field.text(), "Xb");  // typing after the edit ended goes nowhere
  Click(kField);                  // a second click edits again
  TypeFrame("!");
  EXPECT_EQ(field.text(), "Xb!");
}

TEST_F(InputFieldTest, HeldBackspaceRepeatsThroughTheSystemRepeat) {
  Click(kField);
  TypeFrame("abcd");
  // The press removes "d" and the two repeats remove "c" and "b". Holding the key down erases
  // nothing by itself; deletion follows the repeat events.
  sim.PressKey(KeyCode::Backspace);
  e.Step();
  sim.RepeatKey(KeyCode::Backspace);
  e.Step();
  sim.RepeatKey(KeyCode::Backspace);
  e.Step();
  e.Step();  // held with no repeat: nothing more
  EXPECT_EQ(field.text(), "a");
  sim.ReleaseKey(KeyCode::Backspace);
  sim.RepeatKey(KeyCode::Backspace);  // a stray repeat after release is ignored
  e.RunFrames(2);
  EXPECT_EQ(field.text(), "a");
}

TEST_F(InputFieldTest, PressElsewhereEndsTheEdit) {
  Click(kField);
  TypeFrame("hi");
  Click({10, 10});
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(endEdits, (std::vector<std::string>{"hi"}));
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

// Clicking the second field ends the edit of the first, which is why "a" is reported and "b" goes
// to the other field alone.
TEST_F(InputFieldTest, OnlyOneFieldHasFocus) {
  InputField& other =
      UIBuilder::CreateInputField(canvas.transform(), "Other", "", UILayout::Centered({0, 300}, {400, 80}));
  Click(kField);
  TypeFrame("a");
  Click(kField + Vector2{0, 300});
  TypeFrame("b");
  EXPECT_EQ(field.text(), "a");
  EXPECT_EQ(other.text(), "b");
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(endEdits, (std::vector<std::string>{"a"}));
}

TEST_F(InputFieldTest, CharacterLimitPasswordAndUtf8) {
  // The limit and the caret count characters, not bytes: four characters are kept here although
  // they take five bytes. Password mode changes only the displayed text, one bullet per character,
  // while text() returns the real one.
  field.characterLimit = 4;
  field.contentType = InputContentType::Password;
  Click(kField);
  TypeFrame("h\xC3\xA9llo");  // "héllo": five characters, six bytes
  EXPECT_EQ(field.text(), "h\xC3\xA9ll");
  EXPECT_EQ(field.caretPosition(), 4);
  EXPECT_EQ(field.displayText(), "\u2022\u2022\u2022\u2022");
  // Two steps left take the caret from 4 to 2, just behind the two-byte character.
  KeyFrames(KeyCode::LeftArrow);
  KeyFrames(KeyCode::LeftArrow);
  KeyFrames(KeyCode::Backspace);  // removes the two-byte character whole
  EXPECT_EQ(field.text(), "hll");
  // Text set by code is cut to the same limit of four.
  field.SetText("longer text");
  EXPECT_EQ(field.text(), "long");
}

TEST_F(InputFieldTest, ControlCharactersAndBrokenUtf8AreDropped) {
  Click(kField);
  // \xC3 starts a two-byte character but "d" cannot continue it, so only the stray byte is dropped
  // and "d" stays. The literals are split because "d" and "e" are hex digits and would be read as
  // part of the escape before them.
  TypeFrame(std::string("a\nb\tc\x7f") + "\xC3" + "d\xFF" + "e");
  EXPECT_EQ(field.text(), "abcde");
}

TEST_F(InputFieldTest, NonInteractableFieldTakesNoFocusAndHidingEndsQuietly) {
  field.interactable = false;
  Click(kField);
  EXPECT_FALSE(field.isFocused());
  field.interactable = true;
  Click(kField);
  TypeFrame("secret");
  // Hiding the field in mid-edit drops the focus without reporting an ended edit, but what was
  // typed is kept.
  field.gameObject().SetActive(false);
  EXPECT_FALSE(field.isFocused());
  EXPECT_TRUE(endEdits.empty());
  EXPECT_EQ(field.text(), "secret");
}

TEST_F(InputFieldTest, SetTextNotifiesOnlyOnChange) {
  field.SetText("x");
  field.SetText("x");
  // Replaces the text without a report, so "y" is missing from the recorded changes.
  field.SetTextWithoutNotify("y");
  EXPECT_EQ(changes, (std::vector<std::string>{"x"}));
  EXPECT_EQ(field.text(), "y");
}

}  // namespace
}  // namespace engine::testing

// The page's text box for the game's text fields. A canvas cannot raise a phone's on-screen
// keyboard, and a browser raises one only for a focused text box, focused inside the player's own
// gesture. So the page keeps an invisible box: a tap that ends on one of the game's text fields
// focuses it there and then, laid over the field; what the player types into it (keys, the
// on-screen keyboard, a composition) becomes the field's edits, as typing does; Enter, Escape and
// the box losing the focus end the edit; the field losing the focus in the game blurs the box.
// Plain code, tested on the desktop; page_text_box.cpp holds the page's element and its events.
#pragma once

#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/ui/screen_rect.h"
#include "platform/web/web_input_mapping.h"

namespace engine {
class InputField;
}

namespace platform {

// A rectangle in CSS pixels from the canvas's top-left corner, y down.
struct CssRect {
  float left = 0, top = 0, width = 0, height = 0;
  bool operator==(const CssRect&) const = default;
};

// The game's screen rect (pixels from the bottom-left, y up) as the canvas's CSS pixels: the
// inverse of CanvasToGamePixels, with the same fallback for a canvas not laid out yet.
CssRect GameRectToCanvasCss(const engine::ScreenRect& rect, const CanvasGeometry& canvas);

// What the page's box shows of the game's field: where it lies, its text and its rules.
struct PageTextField {
  CssRect rect;
  std::string text;
  int characterLimit = 0;  // characters (code points); 0: no limit
  bool password = false;   // the box hides it too, and the browser offers no suggestions
  bool operator==(const PageTextField&) const = default;
};

PageTextField DescribeTextField(const engine::InputField& field, const CanvasGeometry& canvas);
// The running engine's focused text field, or null.
engine::InputField* FocusedTextField();
// The interactable text field that a press at this point (game pixels) reaches through the UI's
// own hit test, or null (another widget, or a popup over the field, takes it).
engine::InputField* TextFieldAt(engine::Vector2 gamePoint);

// One edit of a text, in characters (code points): `erase` of them from `from` give way to `insert`.
struct TextEdit {
  int from = 0;
  int erase = 0;
  std::string insert;
  bool operator==(const TextEdit&) const = default;
};

// The edit that makes `before` into `after`, keeping their common start and end. `caretAfter`,
// where the box's caret stands after the change (-1: unknown), places the change where the player
// made it when the text repeats itself (a third "s" typed into "ss").
TextEdit EditBetween(const std::string& before, const std::string& after, int caretAfter = -1);
// Makes the edit on the field as typing does (the caret moved, Backspace, the typed text), so the
// field's limit, its filter of control characters and its onValueChanged all apply.
void ApplyTextEdit(engine::InputField& field, const TextEdit& edit);

enum class TextBoxStep {
  Keep,    // nothing to do
  Focus,   // lay the box over `field`, give it the field's text and focus it
  Update,  // the box is focused: follow `field` (its place and rules; its text with `setText`)
  Blur,    // take the focus from the box
};
struct TextBoxCommand {
  TextBoxStep step = TextBoxStep::Keep;
  PageTextField field;
  bool setText = false;
};

// Where the box stands against the game's field, and what the page does about it.
class PageTextEntry {
 public:
  // Frames a tap's focus waits for the game to take the press on its field before it gives up.
  static constexpr int kTapGraceFrames = 3;

  // A tap or click ended on the game's text field: the page focuses the box now, in the gesture.
  TextBoxCommand Tapped(const PageTextField& field);
  // After each frame, with the game's focused field, or none.
  TextBoxCommand AfterFrame(const std::optional<PageTextField>& focused);
  // The box's text after the player changed it (a composition only once it is done), and where
  // its caret stands: the edit for the game's field.
  TextEdit BoxChanged(const std::string& text, int caret);
  // The box lost the focus without being told to (the keyboard put away, another window): true
  // when the game's edit is to end with it.
  bool BoxBlurred();
  bool boxFocused() const { return boxFocused_; }

 private:
  bool boxFocused_ = false;
  // The box was focused for this edit already: outside a gesture a phone's browser may refuse
  // the keyboard, and a box the player put away stays away until the field is taken again.
  bool focusTried_ = false;
  int graceFrames_ = 0;
  PageTextField shown_;
  std::string boxText_;  // what the box holds, as far as the game knows
};

}  // namespace platform

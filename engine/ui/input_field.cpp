/*
 * Edits a UTF-8 string at a caret counted in code points, which is turned into a byte offset for
 * each insertion or removal. While the field is focused, OnUpdateSelected feeds typed text and
 * keys into the edit methods, which run onValueChanged once text and caret are both updated. Focus
 * starts with a press or a selection; it ends in DeactivateInputField, which runs onEndEdit, or in
 * OnDisable, which does not.
 */
#include "engine/ui/input_field.h"

#include <vector>

#include "engine/input/input.h"
#include "engine/ui/ui_module.h"

namespace engine {

namespace {

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

int CodePoints(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

// Steps over one lead byte and its continuations per code point: in "aéb", code point 2 starts at
// byte 3. A count past the end gives s.size().
size_t ByteOffset(const std::string& s, int codePoint) {
  size_t i = 0;
  for (int cp = 0; i < s.size() && cp < codePoint; ++cp) {
    ++i;
    while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) ++i;
  }
  return i;
}

// Splits typed text into whole, printable code points; control characters and broken
// sequences are dropped so that they never reach the field.
std::vector<std::string> PrintableCodePoints(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 means 2 bytes, 0xE2 means 3. A stray
    // continuation byte gives 0 and is skipped.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      ++i;
      continue;
    }
    bool whole = true;
    for (size_t k = 1; k < len; ++k)
      if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) whole = false;
    if (!whole) {
      // Only the lead byte is skipped, so a valid character right after a broken sequence is still
      // found.
      ++i;
      continue;
    }
    if (!(len == 1 && (c < 0x20 || c == 0x7F))) out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string Truncated(std::string text, int limit) {
  if (limit > 0 && CodePoints(text) > limit) text.resize(ByteOffset(text, limit));
  return text;
}

}  // namespace

int InputField::Length() const {
  return CodePoints(text_);
}

void InputField::SetText(std::string text) {
  std::string old = text_;
  SetTextWithoutNotify(std::move(text));
  if (text_ != old) {
    // Listeners get a copy, since one that sets the text again would otherwise change the string
    // it was handed.
    std::string copy = text_;
    onValueChanged.Invoke(copy);
  }
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = Truncated(std::move(text), characterLimit);
  // Measured after the cut, so the caret never lies beyond the shortened text.
  caret_ = Length();
}

std::string InputField::displayText() const {
  if (contentType != InputContentType::Password) return text_;
  std::string dots;
  for (int i = 0; i < Length(); ++i) dots += kPasswordDot;
  return dots;
}

void InputField::SetCaretPosition(int position) {
  int n = Length();
  caret_ = position < 0 ? 0 : (position > n ? n : position);
}

void InputField::ActivateInputField() {
  if (!IsInteractable() || focused_) return;
  // Set before Select, so that an OnSelect arriving during that call returns at the check above.
  focused_ = true;
  caret_ = Length();
  if (UIModule* ui = UIModule::Get(); ui && ui->selected() != &gameObject()) ui->Select(&gameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that deactivates the field again does not run
  // onEndEdit twice.
  focused_ = false;
  std::string copy = text_;
  onEndEdit.Invoke(copy);
}

void InputField::OnPointerDown(Vector2 /*position*/) {
  ActivateInputField();
}

void InputField::OnSelect() {
  ActivateInputField();
}

void InputField::OnDisable() {
  // A screen that hides its field ends the edit without submitting it.
  focused_ = false;
}

void InputField::InsertText(const std::string& utf8) {
  std::string before = text_;
  for (const std::string& cp : PrintableCodePoints(utf8)) {
    // Checked per character: five typed into a field with room for two insert the first two.
    if (characterLimit > 0 && Length() >= characterLimit) break;
    text_.insert(ByteOffset(text_, caret_), cp);
    ++caret_;
  }
  if (text_ != before) {
    std::string copy = text_;
    onValueChanged.Invoke(copy);
  }
}

void InputField::Backspace() {
  if (caret_ <= 0) return;
  // Erases the bytes between two caret positions, so a multi-byte character goes as a whole.
  size_t from = ByteOffset(text_, caret_ - 1);
  text_.erase(from, ByteOffset(text_, caret_) - from);
  --caret_;
  std::string copy = text_;
  onValueChanged.Invoke(copy);
}

void InputField::DeleteForward() {
  if (caret_ >= Length()) return;
  size_t from = ByteOffset(text_, caret_);
  text_.erase(from, ByteOffset(text_, caret_ + 1) - from);
  std::string copy = text_;
  onValueChanged.Invoke(copy);
}

void InputField::OnUpdateSelected() {
  if (!focused_) return;
  if (!IsInteractable()) {
    // Turning interactable off in mid-edit still runs onEndEdit.
    DeactivateInputField();
    return;
  }
  if (!Input::inputString().empty()) InsertText(Input::inputString());
  if (Input::GetKeyDownOrRepeat(KeyCode::Backspace)) Backspace();
  if (Input::GetKeyDownOrRepeat(KeyCode::Delete)) DeleteForward();
  if (Input::GetKeyDownOrRepeat(KeyCode::LeftArrow)) SetCaretPosition(caret_ - 1);
  if (Input::GetKeyDownOrRepeat(KeyCode::RightArrow)) SetCaretPosition(caret_ + 1);
  if (Input::GetKeyDown(KeyCode::Home)) SetCaretPosition(0);
  if (Input::GetKeyDown(KeyCode::End)) SetCaretPosition(Length());
  // Handled last, so text typed in the same step is part of what onEndEdit receives.
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
      Input::GetKeyDown(KeyCode::Escape))
    DeactivateInputField();
}

}  // namespace engine

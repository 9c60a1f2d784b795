// A one-line text entry. A press on it focuses it; while focused, text typed this frame
// (Input::inputString) goes in at the caret, Backspace and Delete remove a character, Left,
// Right, Home and End move the caret; Return, KeypadEnter or Escape, or a press elsewhere, end
// the edit and run onEndEdit with the text. Caret and limit count characters (UTF-8 code points).
#pragma once

#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class InputContentType { Standard, Password };

class InputField : public Selectable {
 public:
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;
  std::string placeholder;  // shown while the text is empty
  InputContentType contentType = InputContentType::Standard;
  int characterLimit = 0;  // 0: no limit

  const std::string& text() const { return text_; }
  // Cut to characterLimit; onValueChanged runs when the text changes. The caret moves to the end.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  // What the renderer draws: the text, or one dot per character for a password.
  std::string displayText() const;
  bool showsPlaceholder() const { return text_.empty(); }
  static constexpr const char* kPasswordDot = "\u2022";

  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);  // clamped to [0, length]
  void ActivateInputField();            // focus; needs interactable
  void DeactivateInputField();          // end the edit (runs onEndEdit) if focused

  void OnPointerDown(Vector2 position) override;
  void OnSelect() override;
  void OnDeselect() override { DeactivateInputField(); }
  void OnUpdateSelected() override;
  void OnDisable() override;

  // Edits as typing does, for the keyboard step and tests.
  void InsertText(const std::string& utf8);
  void Backspace();
  void DeleteForward();

 private:
  int Length() const;
  std::string text_;
  int caret_ = 0;
  bool focused_ = false;
};

}  // namespace engine

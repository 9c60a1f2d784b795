/*
 * Matches the page's box to the game's text field and turns what is typed in the box into edits of
 * that field. BoxChanged finds the edit by comparing the new text with boxText_, and ApplyTextEdit
 * replays it on the field. AfterFrame then compares the field with shown_ and boxText_ to choose
 * the box's next step. Typed edits must reach the field before that call, or the field's older
 * text would be written back over them.
 */
#include "platform/web/page_text_entry.h"

#include <algorithm>
#include <vector>

#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"

namespace platform {

namespace {

// The text as whole characters (UTF-8 code points), so that an edit never splits one.
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t next = i + 1;
    while (next < s.size() && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80) ++next;
    out.push_back(s.substr(i, next - i));
    i = next;
  }
  return out;
}

}  // namespace

CssRect GameRectToCanvasCss(const engine::ScreenRect& rect, const CanvasGeometry& canvas) {
  const CanvasScale scale = ScaleOf(canvas);
  // The flip measures from the top edge: with a scale of 2 and a height of 1200, a yMax of 1100
  // gives a top of 50.
  return {rect.x / scale.x, (scale.height - rect.yMax()) / scale.y, rect.width / scale.x,
          rect.height / scale.y};
}

PageTextField DescribeTextField(const engine::InputField& field, const CanvasGeometry& canvas) {
  return {GameRectToCanvasCss(engine::RectTransform::ScreenRectOf(field.gameObject()), canvas), field.text(),
          field.characterLimit, field.contentType == engine::InputContentType::Password};
}

engine::InputField* FocusedTextField() {
  engine::UIModule* ui = engine::UIModule::Get();
  engine::GameObject* selected = ui ? ui->selected() : nullptr;
  auto* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
  return field && field->isFocused() ? field : nullptr;
}

engine::InputField* TextFieldAt(engine::Vector2 gamePoint) {
  engine::UIModule* ui = engine::UIModule::Get();
  if (!ui) return nullptr;
  auto* field = dynamic_cast<engine::InputField*>(engine::UIModule::SelectableFor(ui->Raycast(gamePoint)));
  return field && field->IsInteractable() ? field : nullptr;
}

TextEdit EditBetween(const std::string& before, const std::string& after, int caretAfter) {
  const std::vector<std::string> a = Characters(before), b = Characters(after);
  const int lengthA = static_cast<int>(a.size()), lengthB = static_cast<int>(b.size());
  // The kept end lies after the caret; the kept start before what the end leaves.
  int suffixLimit = std::min(lengthA, lengthB);
  // For "ss" to "sss", a caret at 1 keeps both old letters as the end and inserts at 0; a caret at
  // 3 inserts at 2.
  if (caretAfter >= 0 && caretAfter <= lengthB) suffixLimit = std::min(suffixLimit, lengthB - caretAfter);
  int suffix = 0;
  while (suffix < suffixLimit && a[lengthA - 1 - suffix] == b[lengthB - 1 - suffix]) ++suffix;
  // Start and end must not share a character: "aa" to "a" keeps one as the end, none as the start,
  // and so erases one.
  const int prefixLimit = std::min(lengthA, lengthB) - suffix;
  int prefix = 0;
  while (prefix < prefixLimit && a[prefix] == b[prefix]) ++prefix;
  TextEdit edit{prefix, lengthA - suffix - prefix, ""};
  for (int i = prefix; i < lengthB - suffix; ++i) edit.insert += b[i];
  return edit;
}

void ApplyTextEdit(engine::InputField& field, const TextEdit& edit) {
  // Backspace erases leftwards, so the caret starts at the end of the erased range and finishes at
  // `from`, where the insert belongs.
  field.SetCaretPosition(edit.from + edit.erase);
  for (int i = 0; i < edit.erase; ++i) field.Backspace();
  if (!edit.insert.empty()) field.InsertText(edit.insert);
}

TextBoxCommand PageTextEntry::Tapped(const PageTextField& field) {
  boxFocused_ = true;
  focusTried_ = true;
  graceFrames_ = kTapGraceFrames;
  shown_ = field;
  boxText_ = field.text;
  return {TextBoxStep::Focus, field, true};
}

TextBoxCommand PageTextEntry::AfterFrame(const std::optional<PageTextField>& focused) {
  if (!focused) {
    focusTried_ = false;
    if (!boxFocused_) return {};
    // A tap's focus comes before the game has taken the press that focuses its field.
    if (graceFrames_ > 0) {
      --graceFrames_;
      return {};
    }
    // Cleared before the page blurs the box, so that BoxBlurred returns false for that blur and
    // does not end an edit.
    boxFocused_ = false;
    return {TextBoxStep::Blur, shown_, false};
  }
  graceFrames_ = 0;
  if (!boxFocused_) {
    // Focused by the game itself (a desktop's keyboard reaches the box this way too); once only.
    if (focusTried_) return {};
    focusTried_ = true;
    boxFocused_ = true;
    shown_ = *focused;
    boxText_ = focused->text;
    return {TextBoxStep::Focus, *focused, true};
  }
  // Typed text the field took whole matches boxText_, so the box keeps its caret; text the field
  // cut or changed is written back.
  const bool setText = focused->text != boxText_;
  if (!setText && *focused == shown_) return {};
  shown_ = *focused;
  boxText_ = focused->text;
  return {TextBoxStep::Update, *focused, setText};
}

TextEdit PageTextEntry::BoxChanged(const std::string& text, int caret) {
  TextEdit edit = EditBetween(boxText_, text, caret);
  boxText_ = text;
  shown_.text = text;
  return edit;
}

bool PageTextEntry::BoxBlurred() {
  // A second report of the same blur returns false. focusTried_ stays set, so AfterFrame does not
  // focus the box again while the field keeps its focus.
  if (!boxFocused_) return false;
  boxFocused_ = false;
  graceFrames_ = 0;
  return true;
}

}  // namespace platform

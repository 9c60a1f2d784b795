/*
 * Keeps a dropdown's options, chosen index and open state. Changes to the options or the index end
 * in RefreshShownValue, which copies the caption into the label. Show and Hide keep the UI
 * module's single open-dropdown slot in step with expanded_.
 */
#include "engine/ui/dropdown.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"

namespace engine {

void Dropdown::AddOptions(const std::vector<std::string>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  Hide();
  RefreshShownValue();
}

void Dropdown::SetOptions(const std::vector<std::string>& options) {
  options_ = options;
  // An index past the end of the new list falls back to 0, not to the last option, and runs no
  // event.
  if (value_ >= static_cast<int>(options_.size())) value_ = 0;
  RefreshShownValue();
}

void Dropdown::SetValue(int value) {
  int old = value_;
  SetValueWithoutNotify(value);
  // Compared after clamping: with three options and value 2, SetValue(9) stays at 2 and runs no
  // event.
  if (value_ != old) onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int value) {
  int n = static_cast<int>(options_.size());
  value_ = n == 0 ? 0 : (value < 0 ? 0 : (value >= n ? n - 1 : value));
  RefreshShownValue();
}

std::string Dropdown::caption() const {
  return value_ < static_cast<int>(options_.size()) ? options_[value_] : std::string();
}

void Dropdown::RefreshShownValue() {
  if (Text* t = captionText.get()) t->text = caption();
}

void Dropdown::Show() {
  if (!IsInteractable()) return;
  expanded_ = true;
  if (UIModule* ui = UIModule::Get()) ui->SetOpenDropdown(this);
}

void Dropdown::Hide() {
  if (!expanded_) return;
  expanded_ = false;
  // The slot is cleared only while it still holds this dropdown, so closing one does not drop
  // another opened since.
  if (UIModule* ui = UIModule::Get(); ui && ui->openDropdown() == this) ui->SetOpenDropdown(nullptr);
}

ScreenRect Dropdown::OptionScreenRect(int index) const {
  ScreenRect r = RectTransform::ScreenRectOf(gameObject());
  // y grows upwards: for a dropdown at y 500 with height 40, row 0 starts at 460 and row 1 at 420.
  return {r.x, r.y - (index + 1) * r.height, r.width, r.height};
}

int Dropdown::OptionAt(Vector2 screenPosition) const {
  if (!expanded_) return -1;
  for (int i = 0; i < static_cast<int>(options_.size()); ++i)
    if (OptionScreenRect(i).Contains(screenPosition)) return i;
  return -1;
}

}  // namespace engine

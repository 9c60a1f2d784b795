// A choice among text options. A click opens the list (drawn below the dropdown, above every
// canvas); a click on an option chooses it and closes the list; a click anywhere else closes it.
// The chosen option's text is the caption, also written to captionText when it is set.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/screen_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Text;

class Dropdown : public Selectable {
 public:
  UIEvent<int> onValueChanged;
  Handle<Text> captionText;  // optional: a label that shows the chosen option

  const std::vector<std::string>& options() const { return options_; }
  void AddOptions(const std::vector<std::string>& options);
  void ClearOptions();  // value becomes 0 (no event)
  void SetOptions(const std::vector<std::string>& options);

  int value() const { return value_; }
  // Clamped to the options; onValueChanged runs when the value changes.
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  std::string caption() const;  // the chosen option's text, or "" with no options
  void RefreshShownValue();

  bool isExpanded() const { return expanded_; }
  void Show();
  void Hide();
  // The row of option i in screen pixels while the list is shown: stacked below the dropdown,
  // each as tall and as wide as it.
  ScreenRect OptionScreenRect(int index) const;
  int OptionAt(Vector2 screenPosition) const;  // -1 when no row is there

  void OnPointerClick() override { isExpanded() ? Hide() : Show(); }
  void OnDisable() override { Hide(); }
  void OnDestroy() override { Hide(); }

 private:
  std::vector<std::string> options_;
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace engine

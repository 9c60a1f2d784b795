// A clickable button: its onClick listeners run when a press and release land on it while it is
// interactable. Its caption is the first Text among its children.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Text;

class Button : public Selectable {
 public:
  UIEvent<> onClick;

  // What a real click does: runs onClick if the button is interactable, active and enabled.
  // Returns whether it ran.
  bool Click();
  // The first Text in the children (depth first, inactive ones too), or null.
  Text* caption() const;

  void OnPointerClick() override { Click(); }
};

}  // namespace engine

/*
 * Runs a button's click listeners behind the interactable check and finds its label among the
 * children.
 */
#include "engine/ui/button.h"

#include "engine/ui/text.h"

namespace engine {

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

Text* Button::caption() const {
  return GetComponentInChildren<Text>(true);
}

}  // namespace engine

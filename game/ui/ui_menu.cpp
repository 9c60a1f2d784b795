/*
 * Matches a menu's buttons by the exact name of their scene object, skipping empty handles. The
 * two button setters walk the whole list and change every match, while FindButton stops at the
 * first; the setters return the menu for chaining.
 */
#include "game/ui/ui_menu.h"

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/screen_button.h"

namespace game {

UIMenu& UIMenu::AddActionToButton(const std::string& name, Action action) {
  // The action is passed on without being moved, since another button may share the name.
  for (const auto& handle : Buttons)
    if (engine::Button* b = handle.get(); b && b->gameObject().name == name) AddClickAction(b, action);
  return *this;
}

UIMenu& UIMenu::SetButtonInteractable(const std::string& name, bool isInteractable) {
  for (const auto& handle : Buttons)
    if (engine::Button* b = handle.get(); b && b->gameObject().name == name) b->interactable = isInteractable;
  return *this;
}

UIMenu& UIMenu::SetDescription(const std::string& text) {
  if (auto* t = Description.get()) t->text = text;
  return *this;
}

engine::Button* UIMenu::FindButton(const std::string& name) const {
  for (const auto& handle : Buttons)
    if (engine::Button* b = handle.get(); b && b->gameObject().name == name) return b;
  return nullptr;
}

}  // namespace game

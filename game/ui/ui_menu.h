// A menu screen made of named buttons (the main menu and the lobby): the UI manager finds each
// button by the name of its scene object and installs what it does.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class UIMenu : public UIBaseScreen {
 public:
  std::vector<engine::Handle<engine::Button>> Buttons;
  engine::Handle<engine::Text> Description;

  // Every button named exactly `name` gets the action; no match adds nothing.
  UIMenu& AddActionToButton(const std::string& name, Action action);
  UIMenu& SetButtonInteractable(const std::string& name, bool isInteractable);
  UIMenu& SetDescription(const std::string& text);
  // The first button named `name`, or null.
  engine::Button* FindButton(const std::string& name) const;
};

}  // namespace game

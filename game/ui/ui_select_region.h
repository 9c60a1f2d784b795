// The region choice: a dropdown of region names, and the select button that connects there.
#pragma once

#include <functional>

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class Dropdown;
}  // namespace engine

namespace game {

class UISelectRegion : public UIBaseScreen {
 public:
  engine::Handle<engine::Dropdown> Regions;
  engine::Handle<engine::Button> Select;
  engine::Handle<engine::Button> Back;

  // A click on Select runs `action` with the dropdown's value, then the click sound.
  UISelectRegion& SetSelectButtonAction(std::function<void(int)> action);
  UISelectRegion& AddActionToBackButton(Action action);
};

}  // namespace game

/*
 * Hands the dropdown's current value to the caller's action when the select button is clicked.
 */
#include "game/ui/ui_select_region.h"

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "game/ui/screen_button.h"

namespace game {

UISelectRegion& UISelectRegion::SetSelectButtonAction(std::function<void(int)> action) {
  AddClickAction(Select.get(), [self = engine::Handle<UISelectRegion>(this), action] {
    // The value is read at the click, so later changes of the dropdown count. Without a dropdown
    // the action gets 0.
    if (self && action) action(self->Regions ? self->Regions->value() : 0);
  });
  return *this;
}

UISelectRegion& UISelectRegion::AddActionToBackButton(Action action) {
  AddClickAction(Back.get(), std::move(action));
  return *this;
}

}  // namespace game

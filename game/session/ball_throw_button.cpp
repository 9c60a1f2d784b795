/*
 * Makes a control's Image catch touches or let them pass; a control without an Image is left as it
 * is.
 */
#include "game/session/ball_throw_button.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"

namespace game {

void SetTouchable(engine::GameObject& control, bool touchable) {
  if (auto* image = control.GetComponent<engine::Image>()) image->raycastTarget = touchable;
}

}  // namespace game

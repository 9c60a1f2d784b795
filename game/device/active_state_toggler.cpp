/*
 * Flips the object's own active flag, whatever its parents' state.
 */
#include "game/device/active_state_toggler.h"

namespace game {

void ActiveStateToggler::ToggleActive() {
  gameObject().SetActive(!gameObject().activeSelf());
}

}  // namespace game

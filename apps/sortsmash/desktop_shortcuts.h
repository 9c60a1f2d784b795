// The desktop's keys for what a phone does with its screen: Escape presses the HUD's pause
// button (which opens the pause popup) while the game shows it, like the player's tap would, and
// over the pause popup presses its "Return";
// Ctrl+Q quits through the ApplicationManager on the same object, as a quit button would.
#pragma once

#include "engine/core/component.h"

namespace app {

class DesktopShortcuts : public engine::Component {
 public:
  void Update() override;
};

}  // namespace app

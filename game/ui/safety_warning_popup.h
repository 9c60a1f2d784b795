// Greets the player with a safety warning in a native dialog each time it starts; the game
// carries on behind the dialog.
#pragma once

#include "engine/core/component.h"

namespace game {

class SafetyWarningPopup : public engine::Component {
 public:
  static constexpr const char* kTitle = "Warning";
  static constexpr const char* kMessage =
      "This app is best used with a parent nearby, and be sure to watch for hazards in the natural world "
      "around you!";

  void Start() override;
};

}  // namespace game

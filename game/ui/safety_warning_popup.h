// Greets the player with a safety warning in a native dialog each time it starts; the game
// carries on behind the dialog, and so does the scan of Session, out of the player's sight until
// the warning is answered.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "platform/ar/ar_session.h"

namespace game {

class SafetyWarningPopup : public engine::Component {
 public:
  static constexpr const char* kTitle = "Warning";
  static constexpr const char* kMessage =
      "This app is best used with a parent nearby, and be sure to watch for hazards in the natural world "
      "around you!";

  engine::Handle<platform::ARSession> Session;

  void Start() override;
};

}  // namespace game

// The camera's tracked pose: while enabled, the camera it sits on follows the phone as the
// tracker moves it. Switched off, the camera stays where it was put, whatever the phone does.
// Tracking paused (the session's Pause) holds it still too.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace platform {

class ARSession;

class ARCameraPose : public engine::Component {
 public:
  engine::Handle<ARSession> Session;  // may be empty: tracking never pauses

  void Update() override;
};

}  // namespace platform

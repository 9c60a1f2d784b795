// The camera image behind the scene: while enabled, the room the phone's camera sees is drawn
// behind the game (by the window, which reads this switch). Switched off, only what the scene
// holds is drawn, such as a backdrop.
#pragma once

#include "engine/core/component.h"

namespace platform {

class ARCameraImage : public engine::Component {
 public:
  // Whether a camera image is shown in the running engine now.
  static bool Showing();
};

}  // namespace platform

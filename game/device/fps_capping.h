// Caps the game at 30 frames a second, which is all the scenes need and spares the battery.
#pragma once

#include "engine/core/component.h"

namespace game {

class FPSCapping : public engine::Component {
 public:
  static constexpr int kTargetFrameRate = 30;
  void Awake() override;
};

}  // namespace game

// Flips its own object between active and inactive; bound to buttons that show and hide panels.
#pragma once

#include "engine/core/component.h"

namespace game {

class ActiveStateToggler : public engine::Component {
 public:
  void ToggleActive();
};

}  // namespace game

// Quits the application; bound to quit buttons.
#pragma once

#include "engine/core/component.h"

namespace game {

class ApplicationManager : public engine::Component {
 public:
  void Quit();
};

}  // namespace game

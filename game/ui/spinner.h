// A busy indicator: turns its object by one degree about its local z axis every frame.
#pragma once

#include "engine/core/component.h"

namespace game {

class Spinner : public engine::Component {
 public:
  void Update() override { transform().Rotate({0, 0, 1}); }
};

}  // namespace game

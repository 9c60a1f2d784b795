// The ball that shows another player's throw: it starts at that player's camera and flies along
// their throw direction.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class FakeBall : public engine::Component {
 public:
  engine::Vector3 direction;
};

}  // namespace game

// Placed on each hit cue: hides the cue when its animation reaches its last frame.
#pragma once

#include "engine/core/component.h"

namespace game {

class VisualCueAnimEnded : public engine::Component {
 public:
  void AnimEnded() { gameObject().SetActive(false); }
};

}  // namespace game

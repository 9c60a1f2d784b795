// Props that leave play without reaching the belt's end go back to their pool as the end's
// check returns them (judged neither good nor wrong): one that has fallen off the belt below the
// table, and one switched off while riding (a fruit a passing ball knocked out of sight). Without
// this they would stay out of every pool for the rest of the game. A prop in a drag is left alone.
// On the belt's root; every peer watches its own belt, as every peer's end check judges its own.
#pragma once

#include "engine/core/component.h"

namespace game {

class OutOfPlayWatch : public engine::Component {
 public:
  // How far below the belt's surface, in the belt's own units, a prop has left play.
  static constexpr float kBelowBelt = 0.25f;

  void Update() override;
};

}  // namespace game

// A prop that leaves play without reaching the belt's end, fallen off the belt below the table
// (a rat dragged off, a prop knocked over the rail), goes back to its pool as the end's check
// returns props, judged neither good nor wrong. Without this it would stay out of every pool for
// the rest of the game. A prop in a drag is left alone, and so is one switched off.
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

// The steps of the guided placement, in the order the tutorial walks them.
#pragma once

namespace game {

enum class PlacementStage {
  None = 0,
  Place = 1,
  MoveSides = 2,
  MoveUpDown = 3,
  Scale = 4,
  Rotate = 5,
  Final = 6
};

}  // namespace game

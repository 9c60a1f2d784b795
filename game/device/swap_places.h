// At start, shuffles the places of this object's children among themselves.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class swapPlaces : public engine::Component {
 public:
  void Start() override;

  static void reshuffle(std::vector<engine::Handle<engine::GameObject>>& list);
  void reLocate();

  std::vector<engine::Handle<engine::GameObject>> ChildPropPos;  // the children, in shuffled order
};

}  // namespace game

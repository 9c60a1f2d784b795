// A pool of waiting props. Stages and the spawner share the same list objects, never copies.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"

namespace game {

using PropList = std::vector<engine::Handle<engine::GameObject>>;
using PropListRef = std::shared_ptr<PropList>;

inline PropListRef MakePropList() {
  return std::make_shared<PropList>();
}

// Puts a prop back into its pool. A prop returned twice in one moment (by the end-of-belt check and
// by a smash) is listed once: a second entry would let the spawner draw a prop that is riding.
inline void AddToPool(PropList& list, const engine::Handle<engine::GameObject>& prop) {
  if (std::find(list.begin(), list.end(), prop) == list.end()) list.push_back(prop);
}

}  // namespace game

// A pool of waiting props. Stages and the spawner share the same list objects, never copies.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/game_object.h"

namespace game {

using PropList = std::vector<engine::Handle<engine::GameObject>>;
using PropListRef = std::shared_ptr<PropList>;

inline PropListRef MakePropList() {
  return std::make_shared<PropList>();
}

}  // namespace game

// The room screen's list of player names: a fixed set of text lines, refreshed every frame while
// in a room with the names in the room service's order.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace game {

class PlayerNamesPanel : public engine::Component {
 public:
  static PlayerNamesPanel* Instance;

  std::vector<engine::Handle<engine::Text>> UITexts;  // configured: the name lines, in display order

  // Lines beyond the names are cleared; names beyond the lines are not shown.
  void Populate(const std::vector<std::string>& names);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game

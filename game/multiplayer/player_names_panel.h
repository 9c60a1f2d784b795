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
  // Configured, optional: beside each name line, who that player is to this one ("you",
  // "master", or both).
  std::vector<engine::Handle<engine::Text>> Marks;

  // Lines beyond the names are cleared; names beyond the lines are not shown.
  void Populate(const std::vector<std::string>& names);
  // The marks beside the lines, in the same order; lines beyond them get none.
  void SetMarks(const std::vector<std::string>& marks);
  // The mark of a player: "you" for this player, "master" for the room's master client.
  static std::string MarkOf(bool isLocal, bool isMaster);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game

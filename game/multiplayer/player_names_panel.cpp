/*
 * Writes player names and their marks into fixed text lines, paired by index, while a static
 * pointer publishes the panel.
 */
#include "game/multiplayer/player_names_panel.h"

namespace game {

PlayerNamesPanel* PlayerNamesPanel::Instance = nullptr;

void PlayerNamesPanel::Awake() {
  Instance = this;
}

void PlayerNamesPanel::OnDestroy() {
  // Another panel may have woken since and taken the pointer; it must keep it.
  if (Instance == this) Instance = nullptr;
}

void PlayerNamesPanel::SetMarks(const std::vector<std::string>& marks) {
  for (size_t i = 0; i < Marks.size(); ++i)
    if (engine::Text* text = Marks[i].get()) text->text = i < marks.size() ? marks[i] : std::string();
}

std::string PlayerNamesPanel::MarkOf(bool isLocal, bool isMaster) {
  // Tested first: the later checks would call a local master just "you".
  if (isLocal && isMaster) return "you, master";
  if (isLocal) return "you";
  if (isMaster) return "master";
  return "";
}

void PlayerNamesPanel::Populate(const std::vector<std::string>& names) {
  // With three names before and two now, this blanks the third line.
  for (auto& line : UITexts)
    if (engine::Text* text = line.get()) text->text.clear();
  for (size_t i = 0; i < names.size() && i < UITexts.size(); ++i)
    if (engine::Text* text = UITexts[i].get()) text->text = names[i];
}

}  // namespace game

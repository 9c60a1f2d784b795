#include "game/ui/ui_manager.h"

#include "game/multiplayer/multiplayer_connect.h"

namespace game {

bool UIManager::IsSessionController() const {
  if (IsSinglePlayer && IsSinglePlayer->Value) return true;
  return MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient();
}

// The HUD screen that shows these is not part of the game yet; until it is, they change nothing.
void UIManager::UpdateTimeOnHUD(float) {}
void UIManager::SetLeaveText(int, const std::string&) {}
void UIManager::UpdateLeaveText(int, const std::string&) {}
void UIManager::UpdateThumbnails(int) {}
void UIManager::ShowSummaryScreen(float, int) {}

}  // namespace game

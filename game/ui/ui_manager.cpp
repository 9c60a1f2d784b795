#include "game/ui/ui_manager.h"

#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/ui_hud.h"

namespace game {

bool UIManager::IsSessionController() const {
  if (IsSinglePlayer && IsSinglePlayer->Value) return true;
  return MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient();
}

void UIManager::UpdateTimeOnHUD(float time) {
  if (UIHUD* hud = HUDScreen.get()) hud->SetTimeText(time);
}

void UIManager::SetLeaveText(int goodPropsLeft, const std::string& objective) {
  if (UIHUD* hud = HUDScreen.get()) hud->SetLeaveText(goodPropsLeft, objective);
}

void UIManager::UpdateLeaveText(int goodPropsLeft, const std::string& goodProp) {
  if (UIHUD* hud = HUDScreen.get()) hud->SetLeaveText(goodPropsLeft, goodProp);
}

void UIManager::UpdateThumbnails(int stageIndex) {
  UIHUD* hud = HUDScreen.get();
  if (!hud) return;
  switch (stageIndex) {
    case 1:
      hud->SetThumbnails("Glass", "Metal");
      break;
    case 2:
      hud->SetThumbnails("Metal", "Glass");
      break;
    case 3:
      hud->SetThumbnails("Plastic", "Metal");
      break;
    default:
      break;  // no thumbnails for other codes
  }
}

void UIManager::PlayReloading() {
  if (UIHUD* hud = HUDScreen.get()) hud->PlayReloading();
}

void UIManager::ShowTrackingLost() {}

}  // namespace game

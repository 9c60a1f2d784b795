#include "game/multiplayer/multiplayer_connect.h"

namespace game {

// Outside a room the call has no one to reach and is dropped.
void MultiplayerConnect::StartSmashStage(int) {}
void MultiplayerConnect::UpdateLeaveText(int, int) {}
void MultiplayerConnect::UpdateThumbnails(int) {}
void MultiplayerConnect::UpdateTimerHUDText(float) {}
void MultiplayerConnect::ShowSummaryScreen(float, int) {}
void MultiplayerConnect::ChangePropParentAndEnable(int, const std::string&) {}
void MultiplayerConnect::UnfreezeConstraints(int) {}
void MultiplayerConnect::RemoveObjectFromList(bool, int) {}

}  // namespace game

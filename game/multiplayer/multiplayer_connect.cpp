#include "game/multiplayer/multiplayer_connect.h"

#include "engine/core/task.h"
#include "game/conveyor/check_prop.h"
#include "game/session/smash_session_controller.h"
#include "game/session/ui_hud.h"
#include "game/ui/ui_manager.h"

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
void MultiplayerConnect::SendBallDirection(float, float, float, float, float, float) {}
void MultiplayerConnect::SmashGlass(int) {}
void MultiplayerConnect::SmashSodaCan(int) {}
void MultiplayerConnect::SmashOilCan(int) {}
void MultiplayerConnect::SmashAllergy(int) {}
void MultiplayerConnect::SmashGlassful(int) {}
void MultiplayerConnect::SmashPET(int) {}
void MultiplayerConnect::StartMoveObjectAwayWithDelay(int, bool) {}
void MultiplayerConnect::MoveObjectAway(int, bool) {}
void MultiplayerConnect::IncrementScore(int) {}
void MultiplayerConnect::IncreaseConveyorSpeed() {}
void MultiplayerConnect::DoGameOver() {}
void MultiplayerConnect::DoLeaveRoom() {}
void MultiplayerConnect::StartMultiplayer() {}
void MultiplayerConnect::SendMasterConnected() {}
void MultiplayerConnect::CheckForConnection() {}
void MultiplayerConnect::StartGame(int) {}
void MultiplayerConnect::LoadNextStage(int) {}
void MultiplayerConnect::ChangeUI() {}
void MultiplayerConnect::CloseSummaryScreen() {}
engine::GameObject* MultiplayerConnect::InstantiateForAll(const std::string&, engine::Vector3,
                                                          engine::Quaternion) {
  return nullptr;
}

namespace {

constexpr const char* kNoRoomService = "No room service answered. Multiplayer is not available yet.";

// Refusals arrive as the service's answers would: later, on the main thread.
void RefuseLater(std::function<void(const std::string&)> onFailure, const char* message) {
  if (!onFailure) return;
  if (auto queue = engine::MainThread()) queue->Post([onFailure, message] { onFailure(message); });
}

}  // namespace

void MultiplayerConnect::ConnectToServer(const std::string&, int regionCode, std::function<void()>,
                                         std::function<void(const std::string&)> onFailure) {
  region = regionCode;
  RefuseLater(std::move(onFailure), kNoRoomService);
}

void MultiplayerConnect::CreateNewRoom(const std::string&, const std::string&,
                                       std::function<void(const std::string&, bool)>,
                                       std::function<void(const std::string&)> onFailure) {
  RefuseLater(std::move(onFailure), kNoRoomService);
}

void MultiplayerConnect::JoinExistentRoom(const std::string&, const std::string&,
                                          std::function<void(const std::string&, bool)>,
                                          std::function<void(const std::string&)> onFailure) {
  RefuseLater(std::move(onFailure), kNoRoomService);
}

// Objects get their network IDs from the room client's network views, which this client does
// not have yet.
int NetworkIdOf(const engine::GameObject&) {
  return 0;
}

void MultiplayerConnect::IncrementScoreRPC(int value) {
  CheckProp::myScore += value;
  CheckProp::NewConveyerSpeed += SmashSessionController::Instance
                                     ? SmashSessionController::Instance->ConveyorSpeedStep
                                     : SmashSessionController::InitialConveyorSpeedStep;
  if (UIManager::Instance)
    if (UIHUD* hud = UIManager::Instance->HUDScreen.get()) hud->SetScoreText(CheckProp::myScore);
}

}  // namespace game

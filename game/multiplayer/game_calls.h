// What every peer does when a game call arrives: each call of the table has its handler here,
// reached only after the call passed the table's rules (who may send it, when it applies) and the
// value checks of its arguments (a stage type this game has, a network ID of this game's props,
// the one value a hit is worth). A sender's own handler runs through the same door.
#pragma once

#include <string>

#include "game/multiplayer/game_call_table.h"
#include "platform/rooms/network_view.h"

namespace engine {
class GameObject;
}

namespace game {

class MultiplayerConnect;

class GameCalls {
 public:
  explicit GameCalls(MultiplayerConnect& net) : net_(net) {}

  // Registers a receiver for every call of the table on the session's view.
  void Register(platform::NetworkView& view);

  // Logs (and counts, when it came from another player) a call that a check refused.
  void Reject(const platform::RemoteCallInfo& call, const std::string& why) const;

 private:
  using Info = const platform::RemoteCallInfo&;

  template <class... Calls>
  void RegisterAll(platform::NetworkView& view, CallList<Calls...>);
  template <class Call>
  void Receive(Info call);

  bool IsFromMaster(Info call) const;
  bool CheckStageType(Info call, int stageType, bool needsStage) const;
  engine::GameObject* CheckProp(Info call, int networkID) const;

  // ---- the handlers, one per call of the table ----
  void On(calls::LoadLevel, Info, bool trigger);
  void On(calls::StartGameRPC, Info, int32_t stageType);
  void On(calls::ChangeUIRPC, Info);
  void On(calls::StartSmashStageRPC, Info, int32_t stageType);
  void On(calls::UpdateLeaveTextRPC, Info, int32_t goodPropsLeft, int32_t stageType);
  void On(calls::UpdateThumbnailsRPC, Info, int32_t stageType);
  void On(calls::UpdateTimerHUDTextRPC, Info, float time);
  void On(calls::ShowSummaryScreenRPC, Info, float timeBonus, int32_t badPropsCollected);
  void On(calls::CloseSummaryScreenRPC, Info);
  void On(calls::LoadNextStageRPC, Info, int32_t stageType);
  void On(calls::DecrementScoreRPC, Info, int32_t value);
  void On(calls::GameOver, Info);
  void On(calls::Retry, Info);
  void On(calls::LeaveRoom, Info);
  void On(calls::MasterConnectedRpc, Info);
  void On(calls::ChangePropParentAndEnableRPC, Info, int32_t networkID, const std::string& objectName);
  void On(calls::SetPropPositionRPC, Info, int32_t networkID, engine::Vector3 localPosition);
  void On(calls::UnfreezeConstraintsRPC, Info, int32_t networkID);
  void On(calls::RemoveObjectFromListRPC, Info, bool isTarget, int32_t networkID);
  void On(calls::IncrementScoreRPC, Info, int32_t value);
  void On(calls::IncreaseConveyorSpeedRPC, Info);
  void On(calls::BallDirectionRPC, Info, float ballX, float ballY, float ballZ, float playerX, float playerY,
          float playerZ, const std::string& playerName);
  void On(calls::MoveObjectAwayRPC, Info, int32_t networkID, bool isTarget);
  void On(calls::SmashGlassRPC, Info, int32_t networkID);
  void On(calls::SmashSodaCanRPC, Info, int32_t networkID);
  void On(calls::SmashOilCanRPC, Info, int32_t networkID);
  void On(calls::SmashAllergyRPC, Info, int32_t networkID);
  void On(calls::SmashGlassfulRPC, Info, int32_t networkID);
  void On(calls::SmashPETRPC, Info, int32_t networkID);
  void On(calls::SmashWatermelonRPC, Info, int32_t networkID);
  void On(calls::SmashPineappleRPC, Info, int32_t networkID);
  void On(calls::SmashFruitsRPC, Info, int32_t networkID);

  // Every smash starts the same way: the prop stops moving with physics.
  engine::GameObject* SmashTarget(Info call, int networkID) const;

  MultiplayerConnect& net_;
  bool firstStagePending_ = false;  // from "LoadLevel" to the game's first stage
};

}  // namespace game

// The one network-session component: every remote call of a room goes out through it. This client
// does not join rooms yet, so it is never the master client and the room service drops every call,
// as it does for any client outside a room.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

// The network ID every peer knows a networked object by; 0 for an object that is not networked.
int NetworkIdOf(const engine::GameObject& object);

class MultiplayerConnect : public engine::Component {
 public:
  static inline MultiplayerConnect* Instance = nullptr;

  bool isInRoom = false;

  bool IsMasterClient() const { return false; }

  virtual void StartSmashStage(int smashStageID);
  virtual void UpdateLeaveText(int goodPropsLeft, int goodPropsType);
  virtual void UpdateThumbnails(int index);
  virtual void UpdateTimerHUDText(float time);
  virtual void ShowSummaryScreen(float timeBonus, int badPropsCollected);
  virtual void ChangePropParentAndEnable(int networkID, const std::string& objectName);
  virtual void UnfreezeConstraints(int networkID);
  virtual void RemoveObjectFromList(bool isTarget, int networkID);

  // Throws, hits and the rat bonus.
  virtual void SendBallDirection(float ballX, float ballY, float ballZ, float playerX, float playerY,
                                 float playerZ);
  virtual void SmashGlass(int networkID);
  virtual void SmashSodaCan(int networkID);
  virtual void SmashOilCan(int networkID);
  virtual void SmashAllergy(int networkID);
  virtual void SmashGlassful(int networkID);
  virtual void SmashPET(int networkID);
  // Returns the prop to its pool on every peer 0.8 s from now.
  virtual void StartMoveObjectAwayWithDelay(int networkID, bool isTarget);
  virtual void MoveObjectAway(int networkID, bool isTarget);
  virtual void IncrementScore(int value);
  // The handler of "IncrementScoreRPC", called directly in a single-player game: the score rises,
  // the belt speeds up one step and the HUD shows the new score.
  void IncrementScoreRPC(int value);
  virtual void IncreaseConveyorSpeed();
  virtual void DoGameOver();

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game

// The one network-session component: every remote call of a room goes out through it. This client
// does not join rooms yet, so it is never the master client and the room service drops every call,
// as it does for any client outside a room.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

// The network ID every peer knows a networked object by; 0 for an object that is not networked.
int NetworkIdOf(const engine::GameObject& object);

class MultiplayerConnect : public engine::Component {
 public:
  static inline MultiplayerConnect* Instance = nullptr;

  bool isInRoom = false;
  bool MasterConnected = false;

  // What the UI manager installs when it starts, so that room events turn into screen changes.
  std::function<void()> StartMultiplayerAsMaster;
  std::function<void()> StartMultiplayerAsNonMaster;
  std::function<void()> OnChangeUI;
  std::function<void(int)> UpdateNumberOfPlayers;
  std::function<void(bool isMultiplayer)> GameOverAction;
  std::function<void(const std::string& owner, bool isOwner)> OnRetryButtonPressed;
  std::function<void()> UpdateScoreUI;
  std::function<void()> OnLeftRoomRPC;

  bool IsMasterClient() const { return false; }

  // The room service. This client has no connection yet: a connect attempt fails on the next frame
  // with the refusal the player sees, and room requests are refused the same way.
  virtual void ConnectToServer(const std::string& userName, int regionCode, std::function<void()> onSuccess,
                               std::function<void(const std::string&)> onFailure);
  void SetRegion(int regionCode) { region = regionCode; }
  bool IsConnected() const { return false; }
  void Disconnect() {}
  std::string CurrentRoomName() const { return {}; }
  std::vector<std::string> OpenRoomNames() const { return {}; }
  virtual void CreateNewRoom(const std::string& roomName, const std::string& password,
                             std::function<void(const std::string& owner, bool isOwner)> onSuccess,
                             std::function<void(const std::string&)> onFailure);
  virtual void JoinExistentRoom(const std::string& roomName, const std::string& password,
                                std::function<void(const std::string& owner, bool isOwner)> onSuccess,
                                std::function<void(const std::string&)> onFailure);
  virtual void DoLeaveRoom();
  // Game start, stages and the master's heartbeat in a room.
  virtual void StartMultiplayer();
  virtual void SendMasterConnected();
  virtual void CheckForConnection();
  virtual void StartGame(int stageCode);
  virtual void LoadNextStage(int stageCode);
  virtual void ChangeUI();
  virtual void CloseSummaryScreen();
  // Creates a template for every player of the room; null outside a room.
  virtual engine::GameObject* InstantiateForAll(const std::string& templateName, engine::Vector3 position,
                                                engine::Quaternion rotation);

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

  int region = 0;

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game

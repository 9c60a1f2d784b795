// The one network-session component: every remote call of a room goes out through it. This client
// does not join rooms yet, so it is never the master client and the room service drops every call,
// as it does for any client outside a room.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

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

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game

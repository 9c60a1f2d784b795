// Owns every game sound; other components ask for a sound by name. The sources themselves are not
// wired yet, so each request is silent.
#pragma once

#include "engine/core/component.h"

namespace game {

class SoundManager : public engine::Component {
 public:
  static inline SoundManager* Instance = nullptr;

  virtual void PlayCorrectItemCollectedSound();
  virtual void PlayIntroSound();
  virtual void PlayLevelCompletedSound();
  virtual void PlayConveyorBackgroundSound();
  virtual void PlayEndSessionBeepSound();
  virtual void PlayEndSessionSound();
  virtual void StopConveyorBackgroundSound();
  virtual void StopEndSessionBeepSound();

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace game

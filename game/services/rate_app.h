// Counts finished games in stored preferences and, every ShowInterval games until the player has
// rated the game, asks for the rate-the-game prompt through ShowPrompt, which the scene wires to
// the UI's popup.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class RateApp : public engine::Component {
 public:
  static inline RateApp* Instance = nullptr;
  static constexpr const char* kGameOpenedKey = "gameOpened";
  static constexpr const char* kHasRatedKey = "hasRated";
  static constexpr float kPromptDelaySeconds = 0.5f;  // game time after the end-of-game screen

  // Configured: the prompt comes when the count is a multiple of this (0: never); the store page.
  int ShowInterval = 3;
  std::string URL;
  std::function<void(const std::string& url)> ShowPrompt;
  int gameOpenedCount = 0;  // the count after the last increment

  // Called each time the end-of-game screen shows. The first finished game only starts the count.
  void DoRateAppFlow();

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

 private:
  engine::Routine RatePrompt();
};

}  // namespace game

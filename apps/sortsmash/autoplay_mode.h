// The autoplay mode: a bot plays one whole single-player game, from the first "Got it!" to the
// end of the game, through the same pointer input a player uses, and reports its figures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/sortsmash/app_options.h"

namespace engine {
class Engine;
}

namespace app {

struct AutoplayResult {
  int score = 0;
  int stages = 0;  // stages cleared
  int goodCollected = 0;
  int badCollected = 0;
  int throws = 0;
  int hits = 0;  // props smashed by the bot's balls
  int ratBonus = 0;
  double gameSeconds = 0;
  long long frames = 0;
  bool finished = false;  // the game reached its end within the frame limit

  std::string ToJson() const;
};

// Plays one game on a fresh headless engine. `randomTaps` taps at random screen points instead
// of aiming; `recordAnalytics` appends the game's analytics events to the player's data directory,
// as the window does. Same seed, same result.
AutoplayResult PlayAutoplayGame(uint64_t seed, bool randomTaps, bool recordAnalytics = false);

int RunAutoplay(const AppOptions& options);

// The game's scenes on a fresh engine, the belt placed, the screens up, and a single-player game
// begun as the main menu's button begins it. Returns false when the screens did not come up.
bool StartSingleplayerGame(engine::Engine& engine);

// The bot on its own, for a window to show it playing: Act before every frame.
class AutoplayBot {
 public:
  // Resets the game's process-wide values. answerDelayFrames: how long a dialog stays up before
  // the bot answers it, so that someone watching can read it.
  AutoplayBot(uint64_t seed, bool randomTaps, int answerDelayFrames = 0);
  ~AutoplayBot();
  void Act();
  bool GameOver() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app

// The autoplay mode: a bot plays one whole single-player game, from the first "Got it!" to the
// end of the game, through the same pointer input a player uses, and reports its figures.
#pragma once

#include <cstdint>
#include <string>

#include "apps/sortsmash/app_options.h"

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
// of aiming. Same seed, same result.
AutoplayResult PlayAutoplayGame(uint64_t seed, bool randomTaps);

int RunAutoplay(const AppOptions& options);

}  // namespace app

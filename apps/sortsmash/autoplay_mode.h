// The autoplay mode: a bot plays single-player games from the main menu through the same pointer
// input a player uses: it presses the single-player button, plays, answers the dialogs (the rate
// prompt with "Remind me later"), leaves the end-of-game screen, waits out the advert and closes
// it, and is back at the main menu. It reports its figures and the screens it passed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/sortsmash/app_options.h"

namespace engine {
class Engine;
}

namespace app {

struct AutoplayResult {
  int games = 0;   // games played to their end-of-game screen
  int score = 0;   // all games together
  int stages = 0;  // stages cleared
  int goodCollected = 0;
  int badCollected = 0;
  int throws = 0;
  int hits = 0;  // props smashed by the bot's balls
  int ratBonus = 0;
  double gameSeconds = 0;
  long long frames = 0;
  std::vector<std::string> screens;  // the screens passed, in order
  bool finished = false;             // every game ended and the bot is back at the main menu

  std::string ToJson() const;
};

// Plays `games` games in a row from the main menu on a fresh headless engine. `randomTaps` taps
// at random screen points instead of aiming. Same seed and same stored preferences, same result.
AutoplayResult PlayAutoplayGames(uint64_t seed, bool randomTaps, int games);
inline AutoplayResult PlayAutoplayGame(uint64_t seed, bool randomTaps) {
  return PlayAutoplayGames(seed, randomTaps, 1);
}

int RunAutoplay(const AppOptions& options);

// The game's scenes on a fresh engine with the belt placed and the main menu up. Until the belt's
// placement brings them in, the screens' scene "UI" is loaded here directly, as the placement
// does once the belt stands. Returns false when the screens did not come up.
bool StartAtMainMenu(engine::Engine& engine);
// The same, and a single-player game begun with the main menu's button.
bool StartSingleplayerGame(engine::Engine& engine);

// The bot on its own, for a window to show it playing: Act before every frame.
class AutoplayBot {
 public:
  // Resets the game's process-wide values. answerDelayFrames: how long a dialog or a screen stays
  // up before the bot answers it, so that someone watching can read it.
  AutoplayBot(uint64_t seed, bool randomTaps, int answerDelayFrames = 0, int games = 1);
  ~AutoplayBot();
  void Act();
  // Every game has ended and the bot is back at the main menu.
  bool Done() const;
  const std::vector<std::string>& screens() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app

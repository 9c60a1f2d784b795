// The autoplay mode: a bot walks the game's whole road through the same pointer input a player
// uses: it answers the safety warning, scans, places the belt (by touch or through the guided
// placement), then from the main menu presses the single-player button, plays, answers the
// dialogs (the rate prompt with "Remind me later"), leaves the end-of-game screen, waits out the
// advert and closes it, and is back at the main menu. It reports its figures, the placement steps
// and the screens it passed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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
  std::vector<std::string> placements;  // the placement steps passed, in order
  std::vector<std::string> screens;     // the screens passed, in order
  bool finished = false;                // every game ended and the bot is back at the main menu

  std::string ToJson() const;
};

// Starts a fresh headless engine at the front door, places the belt as the setting "placement"
// says (by touch or guided), then plays `games` games in a row from the main menu. `randomTaps`
// taps at random screen points instead of aiming; `recordAnalytics` appends the game's analytics
// events to the player's data directory, as the window does. Same seed and same stored
// preferences, same result.
AutoplayResult PlayAutoplayGames(uint64_t seed, bool randomTaps, int games, bool recordAnalytics = false);
inline AutoplayResult PlayAutoplayGame(uint64_t seed, bool randomTaps) {
  return PlayAutoplayGames(seed, randomTaps, 1);
}

// The same run a few frames at a time, for a frame loop that must hand control back between
// them (the browser's). Advance runs up to `frames` frames; true once the run has ended, and
// then result() holds its figures.
class AutoplayRun {
 public:
  AutoplayRun(uint64_t seed, bool randomTaps, int games, bool recordAnalytics = false);
  ~AutoplayRun();
  bool Advance(long long frames);
  const AutoplayResult& result() const;
  // The figures so far, before the run has ended too.
  AutoplayResult ResultSoFar() const;
  // The run's engine (made with the run), for a window that draws its frames.
  engine::Engine& engine();

 private:
  void Sum();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

int RunAutoplay(const AppOptions& options);

// The game's scenes on a fresh engine at the front door: the AR scene loaded, with the simulated
// AR tracker (unless one is installed) and the configured adverts. Returns false when it failed.
bool StartAtTheFrontDoor(engine::Engine& engine);

// For tests that start past the front door: the game's scenes on a fresh engine with the belt
// placed at once and the main menu up; the screens' scene "UI" is loaded here directly, as the
// placement does once the belt stands. Returns false when the screens did not come up.
bool StartAtMainMenu(engine::Engine& engine);
// The same, and a single-player game begun with the main menu's button.
bool StartSingleplayerGame(engine::Engine& engine);

// The bot on its own, for a window to show it playing: Act before every frame.
class AutoplayBot {
 public:
  // Resets the game's process-wide values. answerDelayFrames: how long a dialog or a screen stays
  // up before the bot answers it, so that someone watching can read it. With guidedPlacement set
  // the bot begins at the front door (the AR scene loaded) and places the belt that way first;
  // without it the bot begins at the main menu.
  AutoplayBot(uint64_t seed, bool randomTaps, int answerDelayFrames = 0, int games = 1,
              std::optional<bool> guidedPlacement = std::nullopt);
  ~AutoplayBot();
  void Act();
  // Every game has ended and the bot is back at the main menu.
  bool Done() const;
  const std::vector<std::string>& screens() const;
  std::vector<std::string> placements() const;
  // The figures so far, as PlayAutoplayGames reports them, on the running engine's clock.
  AutoplayResult Result() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app

// The player's best score, kept in the profile's preferences (key "bestScore") so that it stays
// from run to run, and what a finished game's score makes of it.
#pragma once

namespace game {

class BestScore {
 public:
  static constexpr const char* kKey = "bestScore";

  struct Outcome {
    int best = 0;      // the best after this game
    int previous = 0;  // the best before it (0: none yet)
    bool isNew = false;
  };

  static int Get();
  // A finished game's score: a new best when it beats the one kept (a first game's score above 0
  // is one); kept at once.
  static Outcome Record(int score);
};

}  // namespace game

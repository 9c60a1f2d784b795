// The score of the game in progress, the same number on every peer of a room: one owner, every
// change logged at debug level. A hit scores through CountHit, which also speeds the belt up one
// step and shows the new score.
#pragma once

#include <functional>
#include <string_view>

namespace game {

class GameScore {
 public:
  static int Value() { return value_; }
  static void Reset(std::string_view why);
  static void Add(int delta, std::string_view why);

 private:
  static inline int value_ = 0;
};

// The HUD's score: `updateScoreUI` when the UI manager gave one, the HUD screen directly otherwise.
void ShowScore(const std::function<void()>& updateScoreUI);
// The belt's target speed rises one step of the session's (its initial step without a session).
void SpeedUpBelt(std::string_view why);
// A hit: the score rises by `value`, the belt speeds up one step, the HUD shows the new score.
void CountHit(int value, std::string_view why, const std::function<void()>& updateScoreUI);

}  // namespace game

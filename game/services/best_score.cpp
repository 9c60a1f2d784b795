/*
 * Reads and updates the stored best score, writing only when a score beats it.
 */
#include "game/services/best_score.h"

#include <algorithm>

#include "engine/storage/player_prefs.h"

namespace game {

int BestScore::Get() {
  // A negative stored value counts as 0, the same as no best yet.
  return std::max(0, engine::PlayerPrefs::GetInt(kKey, 0));
}

BestScore::Outcome BestScore::Record(int score) {
  Outcome outcome;
  outcome.previous = Get();
  outcome.isNew = score > outcome.previous;
  outcome.best = std::max(score, outcome.previous);
  if (outcome.isNew) engine::PlayerPrefs::SetInt(kKey, score);
  return outcome;
}

}  // namespace game

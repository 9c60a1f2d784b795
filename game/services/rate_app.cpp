/*
 * Each call reads the count back from the preferences and stores it raised by one before deciding,
 * so the interval carries over between runs.
 */
#include "game/services/rate_app.h"

#include "engine/storage/player_prefs.h"

namespace game {

void RateApp::DoRateAppFlow() {
  using engine::PlayerPrefs;
  if (!PlayerPrefs::HasKey(kGameOpenedKey) || !PlayerPrefs::HasKey(kHasRatedKey)) {
    PlayerPrefs::SetInt(kGameOpenedKey, 1);
    PlayerPrefs::SetInt(kHasRatedKey, 0);
    return;
  }
  if (PlayerPrefs::GetInt(kHasRatedKey) != 0) return;
  gameOpenedCount = PlayerPrefs::GetInt(kGameOpenedKey) + 1;
  PlayerPrefs::SetInt(kGameOpenedKey, gameOpenedCount);
  // With an interval of 3, the first call stores 1, the second 2, and the third reaches 3 and
  // prompts. Testing for 0 first avoids a division by zero.
  if (ShowInterval == 0 || gameOpenedCount % ShowInterval != 0) return;
  StartRoutine(RatePrompt());
}

engine::Routine RateApp::RatePrompt() {
  co_await engine::WaitForSeconds(kPromptDelaySeconds);
  if (ShowPrompt) ShowPrompt(URL);
}

}  // namespace game

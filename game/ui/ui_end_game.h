// The end-of-game screen: the final score, a closing one-liner about recycling, and the buttons
// that leave the game or look at the leaderboard. The UI manager installs what the buttons do.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class UIEndGame : public UIBaseScreen {
 public:
  static constexpr const char* kOnelinersResource = "recycling-oneliners";

  engine::Handle<engine::Text> GameOutcome;
  engine::Handle<engine::Text> Score;
  engine::Handle<engine::Text> RecyclingSentence;
  // The player's best under the score: "Best: 57", or on a new best "New best! Last best: 41".
  engine::Handle<engine::Text> Best;
  engine::Handle<engine::Button> Retry;
  engine::Handle<engine::Button> QuitToRoom;
  engine::Handle<engine::Button> Leaderboard;

  UIEndGame& SetScoreText(int score);
  // Keeps `score` as the profile's best when it beats it, and says so on the best line, with a
  // fanfare for a new best. Once a game: a second call finds the best already kept.
  UIEndGame& RecordBestScore(int score);
  static std::string BestText(int best, int previous, bool isNew);
  // A random line of the one-liners resource, read again on every call.
  UIEndGame& SetPunText();
  // Replaces the action of the previous game: a click runs only the latest one.
  UIEndGame& SetQuitToMenuButtonAction(Action action);
  UIEndGame& SetRetryButtonAction(Action action);
  UIEndGame& SetLeaderboardButtonAction(Action action);

 private:
  Action quitAction_;
  bool quitHandlerAdded_ = false;
};

}  // namespace game

/*
 * Fills in the end-of-game screen and wires its buttons. The setters return the screen so that
 * calls can be chained, and they skip a label or button whose handle is empty. The best line
 * follows from what BestScore answers, and the one-liner is drawn from a text resource. Quit keeps
 * one replaceable action behind a single listener, whereas retry and leaderboard add a listener
 * per call.
 */
#include "game/ui/ui_end_game.h"

#include <vector>

#include "engine/core/random.h"
#include "engine/storage/text_resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/services/best_score.h"
#include "game/session/sound_manager.h"

namespace game {

namespace {
void PlayClick() {
  if (SoundManager::Instance) SoundManager::Instance->PlayButtonClickSound();
}
}  // namespace

UIEndGame& UIEndGame::SetScoreText(int score) {
  if (auto* t = Score.get()) t->text = std::to_string(score);
  return *this;
}

std::string UIEndGame::BestText(int best, int previous, bool isNew) {
  if (!isNew) return "Best: " + std::to_string(best);
  // A previous best of 0 or less counts as none, so the first best leaves out the "Last best"
  // part.
  if (previous <= 0) return "New best!";
  return "New best! Last best: " + std::to_string(previous);
}

UIEndGame& UIEndGame::RecordBestScore(int score) {
  // Recorded before the label is looked up, so the score is kept even on a screen without a best
  // line.
  const BestScore::Outcome outcome = BestScore::Record(score);
  if (auto* t = Best.get()) {
    t->text = BestText(outcome.best, outcome.previous, outcome.isNew);
    t->color = outcome.isNew ? engine::Color{1, 0.85f, 0.2f, 1} : engine::Color{0.85f, 0.88f, 0.92f, 1};
    t->bold = outcome.isNew;
  }
  if (outcome.isNew && SoundManager::Instance) SoundManager::Instance->PlayLevelCompletedSound();
  return *this;
}

UIEndGame& UIEndGame::SetPunText() {
  std::optional<std::string> text = engine::TextResources::Load(kOnelinersResource);
  if (!text) return *this;
  std::vector<std::string> lines = engine::TextResources::SplitLines(*text);
  if (auto* t = RecyclingSentence.get())
    t->text = lines[engine::Random::Range(0, static_cast<int>(lines.size()))];
  return *this;
}

UIEndGame& UIEndGame::SetQuitToMenuButtonAction(Action action) {
  quitAction_ = std::move(action);
  if (quitHandlerAdded_) return *this;
  if (auto* b = QuitToRoom.get()) {
    // Set only once a button was found, so a call made before the button exists leaves the next
    // call free to add the listener.
    quitHandlerAdded_ = true;
    b->onClick.AddListener([self = engine::Handle<UIEndGame>(this)] {
      if (!self) return;
      Action action = self->quitAction_;  // the action may install the next game's action
      if (action) action();
      PlayClick();
    });
  }
  return *this;
}

// Nothing is replaced here, unlike the quit action: after a second call, a click runs both
// actions.
UIEndGame& UIEndGame::SetRetryButtonAction(Action action) {
  if (auto* b = Retry.get())
    b->onClick.AddListener([action = std::move(action)] {
      if (action) action();
    });
  return *this;
}

UIEndGame& UIEndGame::SetLeaderboardButtonAction(Action action) {
  if (auto* b = Leaderboard.get())
    b->onClick.AddListener([action = std::move(action)] {
      if (action) action();
      PlayClick();
    });
  return *this;
}

}  // namespace game

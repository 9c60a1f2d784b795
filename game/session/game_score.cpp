/*
 * Holds one static score and carries out what follows from a hit. CountHit changes the score first
 * and refreshes the display last, because the HUD path reads the number back through
 * GameScore::Value.
 */
#include "game/session/game_score.h"

#include <string>

#include "engine/core/log.h"
#include "game/conveyor/belt_speed.h"
#include "game/session/smash_session_controller.h"
#include "game/session/ui_hud.h"

namespace game {

void GameScore::Reset(std::string_view why) {
  engine::Log::Debug("Score: " + std::to_string(value_) + " -> 0 (" + std::string(why) + ")");
  value_ = 0;
}

void GameScore::Add(int delta, std::string_view why) {
  // The sum is worked out for the log before it is stored: a score of 40 with a delta of 10 logs
  // "Score: 40 -> 50".
  engine::Log::Debug("Score: " + std::to_string(value_) + " -> " + std::to_string(value_ + delta) + " (" +
                     std::string(why) + ")");
  value_ += delta;
}

void ShowScore(const std::function<void()>& updateScoreUI) {
  // A given callback replaces the direct HUD path; with neither a callback nor a HUD, the score
  // changes without being shown.
  if (updateScoreUI) return updateScoreUI();
  if (UIHUD* hud = CurrentHud()) hud->SetScoreText(GameScore::Value());
}

void SpeedUpBelt(std::string_view why) {
  const float step = SmashSessionController::Instance ? SmashSessionController::Instance->ConveyorSpeedStep
                                                      : SmashSessionController::InitialConveyorSpeedStep;
  BeltSpeed::Set(BeltSpeed::Target() + step, why);
}

void CountHit(int value, std::string_view why, const std::function<void()>& updateScoreUI) {
  GameScore::Add(value, why);
  SpeedUpBelt(why);
  ShowScore(updateScoreUI);
}

}  // namespace game

#include "game/throwing/shoot_script_multiplayer.h"

#include "game/session/ball_throw_button.h"
#include "game/session/missing_reference.h"
#include "game/session/smash_session_controller.h"

namespace game {

void ShootScriptMultiplayer::StopProjectile() {
  CanShoot = false;
  SmashSessionController* session = SmashSessionController::Instance;
  if (!session || !session->BallThrowButton) {
    LogMissing("SmashSessionController.BallThrowButton");
    return;
  }
  session->BallThrowButton->SetActive(false);
  SetTouchable(*session->BallThrowButton, false);
}

}  // namespace game

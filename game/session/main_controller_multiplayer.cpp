/*
 * Ends the game, pauses throws and turns the drag of a rat into a bonus, through one controller
 * that other code reaches by Instance. A drag raises a static flag and starts a routine that
 * refuses shots for half a second; the bonus lowers the flag, then returns the rat and speeds up
 * the belt. In single player both happen here, otherwise they go out as messages through
 * MultiplayerConnect. The choice rests on IsSp, which Start must have set first.
 */
#include "game/session/main_controller_multiplayer.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/game_score.h"
#include "game/session/smash_session_controller.h"
#include "game/session/sound_manager.h"
#include "game/session/ui_hud.h"
#include "game/throwing/move_player_object.h"
#include "game/throwing/prop_return.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/throwing/throw_cooldown_display.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

UIHUD* Hud() {
  return CurrentHud();
}

}  // namespace

void MainControllerMultiplayer::Awake() {
  Instance = this;
}

void MainControllerMultiplayer::OnDestroy() {
  // Clears the pointer only while it is still this object's, so a controller that woke later keeps
  // its place.
  if (Instance == this) Instance = nullptr;
}

void MainControllerMultiplayer::Start() {
  // Read once: a later change of the asset does not reach GameOver or RatDragBonus. An unset asset
  // counts as multiplayer.
  IsSp = IsSingleplayer && IsSingleplayer->Value;
  engine::Time::SetTimeScale(1);
}

void MainControllerMultiplayer::GameOver() {
  if (IsSp) {
    if (UIManager::Instance) UIManager::Instance->ShowAdAtEndOfGame(false);
  } else {
    if (MultiplayerConnect::Instance) MultiplayerConnect::Instance->Send<calls::GameOver>();
    if (MovePlayerObject::Instance) MovePlayerObject::Instance->StopMoveObjectToCamera();
  }
  if (auto* sounds = Sounds.get()) sounds->SetActive(false);
}

void MainControllerMultiplayer::Pause() {
  if (ShootScriptMultiplayer::Instance) ShootScriptMultiplayer::Instance->isPaused = true;
  if (auto* image = inputImage.get()) image->SetActive(false);
}

void MainControllerMultiplayer::Unpause() {
  if (ShootScriptMultiplayer::Instance) ShootScriptMultiplayer::Instance->isPaused = false;
  if (auto* image = inputImage.get()) image->SetActive(true);
}

void MainControllerMultiplayer::SetDonotHitRat(bool dragging, std::string_view why) {
  // Only a change is logged; a repeated call with the same value stays quiet.
  if (dragging != donotHitRat_)
    engine::Log::Debug(std::string("DonotHitRat: ") + (dragging ? "true" : "false") + " (" +
                       std::string(why) + ")");
  donotHitRat_ = dragging;
}

// A null rat leaves the shooter's present target in place, and the drag still counts as started.
void MainControllerMultiplayer::RatDragStarted(engine::GameObject* rat) {
  // The press that starts a drag on a rat selects it, whichever saw the press first.
  if (rat) ShootScriptMultiplayer::SetTarget(rat, "a rat drag starts");
  RatDragStarted();
}

void MainControllerMultiplayer::RatDragStarted() {
  SetDonotHitRat(true, "a rat drag starts");
  SwipeCooldown = StartRoutine(DenyShooting());
}

// Shots are refused before the wait and allowed after it, so stopping the routine during the wait
// leaves them refused until something else allows them.
engine::Routine MainControllerMultiplayer::DenyShooting() {
  ShootScriptMultiplayer::SetCanShoot(false, "the rat's shot denial");
  ThrowCooldownDisplay::CooldownStarted(kShotDenialSeconds, true);
  if (UIHUD* hud = Hud()) hud->ChangeSliderFillCollor(true).PlayCooldownSliderAnimation(kShotDenialSeconds);
  co_await engine::WaitForSeconds(kShotDenialSeconds);
  ShootScriptMultiplayer::SetCanShoot(true, "the rat's shot denial is over");
}

void MainControllerMultiplayer::RatDragBonus() {
  RatDragBonus(ShootScriptMultiplayer::Target().get());
}

// The sounds, the cue, the cleared flag and the count come first and do not depend on the rat, so
// a drag whose rat has gone still earns its bonus.
void MainControllerMultiplayer::RatDragBonus(engine::GameObject* rat) {
  if (SoundManager::Instance) {
    SoundManager::Instance->PlaySwipeSound();
    SoundManager::Instance->PlayCorrectItemHitSound();
  }
  if (auto* cue = BonusTextCue.get()) cue->SetActive(true);
  SetDonotHitRat(false, "the rat's bonus");
  ++ratBonusesGranted;
  // A rat that is already back in its pool (it reached the belt's end while dragged) or going
  // with its scene is not returned again.
  if (rat && (!rat->activeInHierarchy() || rat->IsBeingDestroyed())) rat = nullptr;
  if (!rat) engine::Log::Warning("RatDragBonus: no rat to return to the pool");
  if (!IsSp) {
    if (MultiplayerConnect* connect = MultiplayerConnect::Instance) {
      connect->Send<calls::IncreaseConveyorSpeedRPC>();
      // The rat is named by its network id, since a pointer means nothing on another peer.
      if (rat) connect->Send<calls::MoveObjectAwayRPC>(NetworkIdOf(*rat), true);
    }
    return;
  }
  // No rat selected: nothing goes back to the pool, and the belt still speeds up.
  if (rat && PropReturn::Instance) PropReturn::Instance->ReturnLater(rat, true);
  SpeedUpBelt("a rat dragged off");
}

// Cuts DenyShooting off in its wait, so its closing SetCanShoot(true) does not run.
void MainControllerMultiplayer::StopSwipeCooldown() {
  if (SwipeCooldown) StopRoutine(SwipeCooldown);
}

void MainControllerMultiplayer::LeaderBoard() {
  if (OpenLeaderboard) OpenLeaderboard();
}

}  // namespace game

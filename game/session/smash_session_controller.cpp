/*
 * Runs a game's clock and its sequence of stages. A stage type is drawn first, then
 * StartSmashSession or ResumeSmashSession starts the PlaySmashSession routine, which starts that
 * stage and counts timer down. StopSessionAndShowSummaryPopup halts the routine between stages and
 * adds the bonus to the same timer, so time carries over from stage to stage. A master client
 * sends stage starts, clock and summary as messages; a single player's are handled directly. The
 * shooter's pause flag and its can-shoot flag are separate, and both are set at each stop and
 * start.
 */
#include "game/session/smash_session_controller.h"
#include "game/conveyor/belt_speed.h"
#include "game/session/game_score.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/storage/settings.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/ball_throw_button.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/missing_reference.h"
#include "game/session/sound_manager.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/input_image_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Without a UIManager the answer is no, so this peer runs no session of its own.
bool IsSessionController() {
  if (!UIManager::Instance) {
    LogMissing("UIManager.Instance");
    return false;
  }
  return UIManager::Instance->IsSessionController();
}

// True also guarantees that MultiplayerConnect::Instance is set; callers use it unchecked after
// this test.
bool IsMasterClient() {
  return MultiplayerConnect::Instance && MultiplayerConnect::Instance->IsMasterClient();
}

// True also guarantees a UIManager, which the summary code relies on.
bool IsSinglePlayerGame() {
  UIManager* ui = UIManager::Instance;
  return ui && ui->IsSinglePlayer && ui->IsSinglePlayer->Value;
}

void TurnInputImageOn() {
  if (InputImageHandler::Instance) {
    InputImageHandler::Instance->TurnInputImageOn();
  } else {
    LogMissing("InputImageHandler.Instance");
  }
}

void SetShooterPaused(bool paused) {
  if (ShootScriptMultiplayer::Instance) {
    ShootScriptMultiplayer::Instance->isPaused = paused;
  } else {
    LogMissing("ShootScriptMultiplayer.Instance");
  }
}

template <class Fn>
void WithSound(Fn&& fn) {
  if (SoundManager::Instance) {
    fn(*SoundManager::Instance);
  } else {
    LogMissing("SoundManager.Instance");
  }
}

}  // namespace

void SmashSessionController::Awake() {
  BeltSpeed::Set(InitialConveyorSpeed, "the session wakes");
  ConveyorSpeedStep = InitialConveyorSpeedStep;
  Instance = this;
  StagesPlayed.clear();
  timer = StartSeconds();
}

// Both limits are included. A value outside them falls back to 40 seconds rather than to the
// nearer limit.
float SmashSessionController::StartSeconds() {
  const float seconds = engine::Settings::Instance().GetFloat(kStartSecondsKey, kDefaultStartSeconds);
  if (seconds >= 1.0f && seconds <= 3600.0f) return seconds;
  engine::Log::Warning(std::string(kStartSecondsKey) + " must lie between 1 and 3600: the clock starts at " +
                       std::to_string(static_cast<int>(kDefaultStartSeconds)) + " s");
  return kDefaultStartSeconds;
}

void SmashSessionController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// Fills an empty Instance but does not displace a controller already there.
void SmashSessionController::ForceInstance() {
  if (!Instance) Instance = this;
}

// Two seconds are lost for each wrong prop: 0 gives 20, 3 gives 14, 9 gives 2. The test keeps the
// result from going negative beyond 10.
int SmashSessionController::TimeBonus(int badPropsCollected) {
  return badPropsCollected > 9 ? 0 : 20 - 2 * badPropsCollected;
}

namespace {

const char* SessionStateName(SmashSessionState state) {
  switch (state) {
    case SmashSessionState::Ready:
      return "Ready";
    case SmashSessionState::Running:
      return "Running";
    case SmashSessionState::Summary:
      return "Summary";
    case SmashSessionState::Over:
      return "Over";
  }
  return "?";
}

}  // namespace

void SmashSessionController::SetState(SmashSessionState state, std::string_view why) {
  if (state == state_) return;
  engine::Log::Debug(std::string("Session: ") + SessionStateName(state_) + " -> " + SessionStateName(state) +
                     " (" + std::string(why) + ")");
  state_ = state;
}

void SmashSessionController::LoadFirstSmashStage() {
  GameScore::Reset("a game starts");
  LoadNextSmashStage();
}

// Draws at random among the stages whose type differs from the last two played, and records the
// draw. Nothing starts here: the chosen type waits in CurrentSmashStageType for PlaySmashSession.
void SmashSessionController::LoadNextSmashStage() {
  auto isRecent = [&](SmashStageType type) {
    const int n = static_cast<int>(StagesPlayed.size());
    // The bound by n covers the start of a game, when fewer than two stages have been played.
    for (int back = 1; back <= stagesBackToNotRepeat && back <= n; ++back)
      if (StagesPlayed[n - back] && StagesPlayed[n - back]->Type == type) return true;
    return false;
  };
  // Drawing again until a fresh type comes up would never end without one to find.
  bool anyCandidate = false;
  // This test must match the one in the draw loop below; a stage accepted here but refused there
  // could make that loop endless.
  for (auto& stage : SmashStages)
    if (stage && !isRecent(stage->Type)) anyCandidate = true;
  if (!anyCandidate) {
    engine::Log::Error("No stage left to choose: SmashStages needs three stage types");
    return;
  }

  // Throwing unfit draws away keeps the chances equal among the fit entries. An empty SmashStages
  // has already returned above.
  for (;;) {
    engine::Handle<SmashStage> drawn =
        SmashStages[engine::Random::Range(0, static_cast<int>(SmashStages.size()))];
    if (!drawn || isRecent(drawn->Type)) continue;
    CurrentSmashStageType = drawn->Type;
    StagesPlayed.push_back(drawn);
    ++StageCount;
    return;
  }
}

// The session controller already holds the type it drew; any other peer takes it from the argument
// and has its input turned on here. The first stage in the list with that type is started.
void SmashSessionController::StartSmashStage(SmashStageType stageType) {
  if (!IsSessionController()) {
    TurnInputImageOn();
    CurrentSmashStageType = stageType;
  }
  SmashStage* found = nullptr;
  for (auto& stage : SmashStages)
    if (stage && stage->Type == stageType) {
      found = stage.get();
      break;
    }
  if (!found) {
    LogMissing("The " + ToText(stageType) + " stage of SmashStages");
    return;
  }
  found->StartSmashStage();
  engine::Log::Info(ToText(stageType) + " stage started");
}

void SmashSessionController::StartSmashSession() {
  // Throw flags outlive a game: one quit during a cooldown or the rat's shot denial must not refuse
  // the next game's throws, nor leave it a rat from a game that has gone.
  ShootScriptMultiplayer::SetCanShoot(true, "the session starts");
  ShootScriptMultiplayer::SetTarget(nullptr, "the session starts");
  TurnInputImageOn();
  BadPropsCollected = 0;
  SetState(SmashSessionState::Running, "the session starts");
  gameFlow = StartRoutine(PlaySmashSession());
  SetShooterPaused(false);
}

// Leaves timer alone, so the clock goes on from what was left plus the bonus. The count of wrong
// props starts again for the new stage.
void SmashSessionController::ResumeSmashSession() {
  SetShooterPaused(false);
  BadPropsCollected = 0;
  if (BallThrowButton) {
    SetTouchable(*BallThrowButton, true);
    BallThrowButton->SetActive(true);
  } else {
    LogMissing("SmashSessionController.BallThrowButton");
  }
  ShootScriptMultiplayer::SetCanShoot(true, "the session resumes");
  SetState(SmashSessionState::Running, "the session resumes");
  gameFlow = StartRoutine(PlaySmashSession());
}

// Started anew for each stage, this starts the stage and then ticks until the time runs out or
// StopSmashSession ends it. Only the first of these reaches the code after the loop.
engine::Routine SmashSessionController::PlaySmashSession() {
  if (!IsSessionController()) {
    engine::Log::Error("Clients shouldnt play smash session");
    co_return;
  }
  if (IsMasterClient()) {
    MultiplayerConnect::Instance->Send<calls::StartSmashStageRPC>(static_cast<int>(CurrentSmashStageType));
  } else {
    StartSmashStage(CurrentSmashStageType);
  }

  // Comparing with timeStep rather than 0 means timer stays above 0 after each subtraction, so no
  // zero or negative time is shown. The last tenth of a second or less is not waited for.
  while (timer > timeStep) {
    timer -= timeStep;
    // Asks for the beep on each tick between 3 and 1.5 seconds, some fifteen times in a row.
    if (timer < 3.0f && timer > 1.5f) WithSound([](SoundManager& s) { s.PlayEndSessionBeepSound(); });
    BroadcastOrUpdateTimer();
    co_await engine::WaitForSeconds(timeStep);
  }

  WithSound([](SoundManager& s) {
    s.PlayEndSessionSound();
    s.PlayLevelCompletedSound();
    s.StopConveyorBackgroundSound();
  });
  // Set before GameOver, so code called from there already sees the game as over.
  SetState(SmashSessionState::Over, "the time is up");
  if (MainControllerMultiplayer::Instance) {
    MainControllerMultiplayer::Instance->GameOver();
  } else {
    LogMissing("MainControllerMultiplayer.Instance");
  }
}

// A master sends the time as a message instead of writing to its HUD here.
void SmashSessionController::BroadcastOrUpdateTimer() {
  if (IsMasterClient()) {
    MultiplayerConnect::Instance->Send<calls::UpdateTimerHUDTextRPC>(timer);
  } else if (UIManager::Instance) {
    UIManager::Instance->UpdateTimeOnHUD(timer);
  } else {
    LogMissing("UIManager.Instance");
  }
}

// The routine ends where it waits and timer keeps its value, which is what lets a later resume
// carry on.
void SmashSessionController::StopSmashSession() {
  SetShooterPaused(true);
  StopRoutine(gameFlow);
  WithSound([](SoundManager& s) { s.StopEndSessionBeepSound(); });
}

void SmashSessionController::StopSessionAndShowSummaryPopup() {
  const int timeBonus = TimeBonus(BadPropsCollected);
  StopSmashSession();
  // Over is final for this call: a summary asked for after the time ran out does not hide that the
  // game ended.
  if (state_ != SmashSessionState::Over) SetState(SmashSessionState::Summary, "the stage summary");
  ShootScriptMultiplayer::SetCanShoot(false, "the stage summary");
  if (ShootScriptMultiplayer::Instance) {
    ShootScriptMultiplayer::Instance->StopProjectile();
  } else {
    LogMissing("ShootScriptMultiplayer.Instance");
  }
  // A rat's shot denial still waiting would allow shots again in the middle of the summary, so it
  // is stopped too.
  if (MainControllerMultiplayer::Instance) {
    MainControllerMultiplayer::Instance->StopSwipeCooldown();
  } else {
    LogMissing("MainControllerMultiplayer.Instance");
  }
  // Added once the clock has stopped: 12 seconds left and 3 wrong props make 26.
  timer += static_cast<float>(timeBonus);

  // A peer that is neither a single player nor the master shows no summary from here.
  if (IsSinglePlayerGame()) {
    UIManager::Instance->ShowSummaryScreen(static_cast<float>(timeBonus), BadPropsCollected);
  } else if (IsMasterClient()) {
    MultiplayerConnect::Instance->Send<calls::ShowSummaryScreenRPC>(static_cast<float>(timeBonus),
                                                                    BadPropsCollected);
  }
}

}  // namespace game

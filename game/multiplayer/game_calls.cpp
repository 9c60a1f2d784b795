// The receiving side of the game calls: the table's rules, the argument checks and the handlers
// of the session, stage, score, throw, prop and smash calls.
#include "game/multiplayer/game_calls.h"

#include <string>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/services/leaderboard_handler.h"
#include "game/session/game_score.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage_type.h"
#include "game/throwing/move_player_object.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/throwing/smash_effects.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Calls a hook only when one is installed. An empty hook turns the step into nothing, without a
// log line, so a handler whose missing screen should be noticed tests the hook itself and warns
// instead.
template <class Fn, class... Args>
void Run(const Fn& fn, Args&&... args) {
  if (fn) fn(std::forward<Args>(args)...);
}

// Null while no UI exists, so each handler tests the result before using it.
UIManager* Ui() {
  return UIManager::Instance;
}

// With no shooter in the scene the request is dropped, not remembered: a shooter created later
// doesn't pick it up.
void SetShooterPaused(bool paused) {
  if (ShootScriptMultiplayer::Instance) ShootScriptMultiplayer::Instance->isPaused = paused;
}

}  // namespace

// ---- the table's rules ----

void GameCalls::Register(platform::NetworkView& view) {
  // The table object holds no data that is read here; its type alone lets RegisterAll deduce the
  // list of calls.
  RegisterAll(view, GameCallTable{});
}

// The fold registers one receiver per call type, in the table's order. Each lambda has its call
// type fixed at compile time, so only the name is matched at run time. The lambdas hold this, so
// the object must outlive the view's use of them.
template <class... Calls>
void GameCalls::RegisterAll(platform::NetworkView& view, CallList<Calls...>) {
  (view.RegisterRemoteCall(std::string(Calls::name), WireTypesOf<Calls>(),
                           [this](Info call) { Receive<Calls>(call); }),
   ...);
}

// The checks run from the cheapest and most general to the call's own: admission, sender, game
// state, then decoding, and last the value checks inside the handler. A call refused at one step
// never reaches the next, so a handler can rely on sender and game state but must still check its
// arguments.
template <class Call>
void GameCalls::Receive(Info call) {
  // A refusal here is silent and not counted as a rejection: it covers calls still arriving after
  // this peer left the room and calls carrying its own actor number. Its own calls come in through
  // RunOwnCall and are admitted at once.
  if (!net_.Admit(call)) return;
  if (Call::sender == CallSender::Master && !IsFromMaster(call))
    return Reject(call, "only the master client sends it");
  if (Call::applies == CallApplies::InGame && !net_.IsInGame()) {
    // A player the game over had not reached yet may send in good faith, so within the grace time
    // its call is dropped with a debug line and no rejection is counted. The current master gets
    // no such grace, because it sent the game over itself.
    if (net_.SentBeforeGameOverReachedIt(call.senderActor)) {
      engine::Log::Debug("MultiplayerConnect: dropped \"" + call.name + "\" from player " +
                         std::to_string(call.senderActor) + ": sent before the game over reached it");
      return;
    }
    return Reject(call, "this player is not in a game");
  }
  // A call of the table without its handler below does not compile here.
  DecodeAndRun<Call>(call, [this](auto which, Info info, const auto&... args) { On(which, info, args...); });
}

// An own call is judged by this peer's role rather than by actor number, because a master whose
// connection dropped plays on alone and IsMasterClient still answers true for it. A remote call is
// compared with the master at the moment of arrival, so one from a former master is refused after
// a switch, as is any call while no master is known.
bool GameCalls::IsFromMaster(Info call) const {
  if (net_.RunningOwnCall()) return net_.IsMasterClient();
  const platform::RoomPlayer* master = net_.client() ? net_.client()->MasterClient() : nullptr;
  return master && master->actorNumber == call.senderActor;
}

void GameCalls::Reject(Info call, const std::string& why) const {
  net_.CountRejected();
  engine::Log::Warning("MultiplayerConnect: ignored \"" + call.name + "\" from player " +
                       std::to_string(call.senderActor) + ": " + why);
}

// Guards the casts to SmashStageType in the handlers. The number must first be a known type, then
// belong to a stage of the running session. A peer without a session can't do the second test:
// with needsStage false the known type is enough, with true the call is refused.
bool GameCalls::CheckStageType(Info call, int stageType, bool needsStage) const {
  if (!IsSmashStageType(stageType)) {
    Reject(call, "stage type " + std::to_string(stageType) + " has no stage");
    return false;
  }
  SmashSessionController* session = SmashSessionController::Instance;
  if (!session) {
    if (needsStage) Reject(call, "this player has no game scene");
    return !needsStage;
  }
  // Empty entries in the list are skipped, so a type whose only entry is empty counts as having no
  // stage.
  for (const auto& stage : session->SmashStages)
    if (stage && static_cast<int>(stage->Type) == stageType) return true;
  Reject(call, "stage type " + std::to_string(stageType) + " has no stage");
  return false;
}

// The refusal is already logged when this returns null, so callers simply stop.
engine::GameObject* GameCalls::CheckProp(Info call, int networkID) const {
  engine::GameObject* prop = net_.props().FindProp(networkID);
  if (!prop) Reject(call, "network ID " + std::to_string(networkID) + " names no prop of this game");
  return prop;
}

// ---- the session and its stages ----

void GameCalls::On(calls::LoadLevel, Info, bool trigger) {
  GameScore::Reset("a room game starts");
  LeaderboardHandler::GameStarted(true);
  // Marks this peer as in a game and clears the time of the last game over. It comes before the
  // start hooks, so they already run inside the new game, and it happens even when trigger is
  // false.
  net_.BeginGame();
  firstStagePending_ = true;
  if (!trigger) return;
  if (net_.IsMasterClient()) {
    Run(net_.StartMultiplayerAsMaster);
  } else {
    Run(net_.StartMultiplayerAsNonMaster);
  }
}

void GameCalls::On(calls::StartGameRPC, Info call, int32_t stageType) {
  if (!CheckStageType(call, stageType, false)) return;
  if (net_.screens.ShowInitialPopup) {
    net_.screens.ShowInitialPopup(stageType);
  } else {
    engine::Log::Warning("MultiplayerConnect: no screens.ShowInitialPopup installed");
  }
}

void GameCalls::On(calls::ChangeUIRPC, Info) {
  Run(net_.OnChangeUI);
}

void GameCalls::On(calls::StartSmashStageRPC, Info call, int32_t stageType) {
  if (!CheckStageType(call, stageType, true)) return;
  if (!net_.IsMasterClient()) {
    // The master's session start opens the throws; here the stage does. A game before this one
    // that ended during a cooldown or the rat's shot denial leaves them shut, and its rat behind.
    ShootScriptMultiplayer::SetCanShoot(true, "a room stage starts");
    // Only the first stage of a game drops the old target; later stages leave it as it is.
    if (firstStagePending_) ShootScriptMultiplayer::SetTarget(nullptr, "a room game starts");
  }
  // Cleared on the master too, although only the others act on it. Otherwise a master that lost
  // its role mid-game would drop its target at a later stage.
  firstStagePending_ = false;
  // Lifts the pause a summary screen set, even if no call to close that screen came in between.
  SetShooterPaused(false);
  if (SmashSessionController* session = SmashSessionController::Instance)
    session->StartSmashStage(static_cast<SmashStageType>(stageType));
}

void GameCalls::On(calls::UpdateLeaveTextRPC, Info call, int32_t goodPropsLeft, int32_t stageType) {
  if (!CheckStageType(call, stageType, false)) return;
  // A peer without a session has passed the check on the type alone; it skips the stage's count
  // and still updates the text.
  if (SmashSessionController* session = SmashSessionController::Instance)
    for (const auto& stage : session->SmashStages)
      if (stage && static_cast<int>(stage->Type) == stageType) stage->TakeMastersGoodPropsLeft(goodPropsLeft);
  if (UIManager* ui = Ui())
    ui->UpdateLeaveText(goodPropsLeft, ToText(static_cast<SmashStageType>(stageType)));
}

void GameCalls::On(calls::UpdateThumbnailsRPC, Info call, int32_t stageType) {
  if (!CheckStageType(call, stageType, false)) return;
  if (UIManager* ui = Ui()) ui->UpdateThumbnails(stageType);
}

void GameCalls::On(calls::UpdateTimerHUDTextRPC, Info, float time) {
  if (UIManager* ui = Ui()) ui->UpdateTimeOnHUD(time);
}

void GameCalls::On(calls::ShowSummaryScreenRPC, Info, float timeBonus, int32_t badPropsCollected) {
  // Set before the UI is looked up, so throws pause even on a peer that has no UI to show the
  // summary.
  SetShooterPaused(true);
  if (UIManager* ui = Ui()) ui->ShowSummaryScreen(timeBonus, badPropsCollected);
}

void GameCalls::On(calls::CloseSummaryScreenRPC, Info) {
  SetShooterPaused(false);
  if (UIManager* ui = Ui()) ui->CloseSummaryScreen();
}

void GameCalls::On(calls::LoadNextStageRPC, Info call, int32_t stageType) {
  if (!CheckStageType(call, stageType, false)) return;
  if (net_.screens.ShowPreStagePopup) {
    net_.screens.ShowPreStagePopup(stageType);
  } else {
    engine::Log::Warning("MultiplayerConnect: no screens.ShowPreStagePopup installed");
  }
}

void GameCalls::On(calls::GameOver, Info) {
  // Ends the game first, which also stops the heartbeat and watch loops, then stamps the time from
  // which late calls are measured. GameOverAction below therefore runs with the game already over.
  net_.EndGameByGameOver();
  // Every peer's marker goes with its game, not only the master's.
  if (MovePlayerObject::Instance) MovePlayerObject::Instance->StopMoveObjectToCamera();
  Run(net_.GameOverAction, true);
}

void GameCalls::On(calls::Retry, Info) {
  Run(net_.OnRetryButtonPressed, net_.MasterClientName(), net_.IsMasterClient());
}

void GameCalls::On(calls::LeaveRoom, Info) {
  // Leaves locally and sends nothing. DoLeaveRoom would make the master send this call again, and
  // as a sender runs its own handler, it would end up here once more.
  net_.LeaveRoom();
}

void GameCalls::On(calls::MasterConnectedRpc, Info) {
  engine::Log::Error("RPC Master Is Connected");
  // Answers the watch loop, which clears the flag at each check that finds it set and reports the
  // connection lost when no beat has set it again by the next one.
  net_.MasterConnected = true;
}

// ---- the score and the belt ----

void GameCalls::On(calls::IncrementScoreRPC, Info call, int32_t value) {
  // The sender doesn't choose the amount: anything but the fixed worth of a hit is refused before
  // the score changes.
  if (value != MultiplayerConnect::kScorePerHit)
    return Reject(call, "a hit is worth " + std::to_string(MultiplayerConnect::kScorePerHit) + ", not " +
                            std::to_string(value));
  CountHit(value, "a room hit", net_.UpdateScoreUI);
}

void GameCalls::On(calls::DecrementScoreRPC, Info, int32_t value) {
  // The value is the size of the penalty, so 5 arrives as 5 and is added as -5.
  GameScore::Add(-value, "a room penalty");
  ShowScore(net_.UpdateScoreUI);
}

void GameCalls::On(calls::IncreaseConveyorSpeedRPC, Info) {
  SpeedUpBelt("a rat dragged off in a room");
}

// ---- throws ----

void GameCalls::On(calls::BallDirectionRPC, Info, float ballX, float ballY, float ballZ, float playerX,
                   float playerY, float playerZ, const std::string&) {
  // The thrower sees its own ball already.
  if (net_.RunningOwnCall()) return;
  if (ShootScriptMultiplayer* shooter = ShootScriptMultiplayer::Instance)
    shooter->SendBallFromPlayer(ballX, ballY, ballZ, playerX, playerY, playerZ);
}

// ---- the master's spawns and the returns ----

void GameCalls::On(calls::ChangePropParentAndEnableRPC, Info call, int32_t networkID,
                   const std::string& objectName) {
  // MultiplayerConnect::Awake points this hook at the props' own method, as it does for unfreezing
  // and moving away.
  if (CheckProp(call, networkID)) Run(net_.onChangePropParentAndEnable, networkID, objectName);
}

void GameCalls::On(calls::SetPropPositionRPC, Info call, int32_t networkID, engine::Vector3 localPosition) {
  if (CheckProp(call, networkID)) net_.props().SetPropPosition(networkID, localPosition);
}

void GameCalls::On(calls::UnfreezeConstraintsRPC, Info call, int32_t networkID) {
  if (CheckProp(call, networkID)) Run(net_.onUnfreezeConstraints, networkID);
}

void GameCalls::On(calls::RemoveObjectFromListRPC, Info call, bool isTarget, int32_t networkID) {
  // The flag comes before the ID here, the reverse of MoveObjectAwayRPC. Since bool and int
  // convert silently, swapped arguments would still compile.
  if (CheckProp(call, networkID)) net_.props().RemoveFromPool(isTarget, networkID);
}

void GameCalls::On(calls::MoveObjectAwayRPC, Info call, int32_t networkID, bool isTarget) {
  if (CheckProp(call, networkID)) Run(net_.onMoveObjectAway, networkID, isTarget);
}

// ---- smash effects, the same on every peer whoever threw the ball ----

engine::GameObject* GameCalls::SmashTarget(Info call, int networkID) const {
  engine::GameObject* prop = CheckProp(call, networkID);
  if (!prop) return nullptr;
  // Done before the effect starts, so physics no longer moves the prop while it breaks. A prop
  // without a rigidbody is still returned and gets its effect.
  if (auto* rb = prop->GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(true);
  return prop;
}

void GameCalls::On(calls::SmashGlassRPC, Info call, int32_t networkID) {
  // A null target means the ID was refused and logged, so no effect plays; the other smash
  // handlers work the same way.
  if (engine::GameObject* prop = SmashTarget(call, networkID)) GlassShatter(*prop);
}

void GameCalls::On(calls::SmashSodaCanRPC, Info call, int32_t networkID) {
  if (engine::GameObject* prop = SmashTarget(call, networkID)) SodaCanCrush(*prop);
}

void GameCalls::On(calls::SmashOilCanRPC, Info call, int32_t networkID) {
  if (engine::GameObject* prop = SmashTarget(call, networkID)) OilCanCrush(*prop);
}

void GameCalls::On(calls::SmashAllergyRPC, Info call, int32_t networkID) {
  if (engine::GameObject* prop = SmashTarget(call, networkID)) PlasticCrush(*prop, /*boxColliderRule=*/false);
}

void GameCalls::On(calls::SmashGlassfulRPC, Info call, int32_t networkID) {
  if (engine::GameObject* prop = SmashTarget(call, networkID)) PlasticCrush(*prop, /*boxColliderRule=*/false);
}

void GameCalls::On(calls::SmashPETRPC, Info call, int32_t networkID) {
  // The one plastic smash that turns the box collider rule on; the allergy and glassful calls
  // share the effect with it off.
  if (engine::GameObject* prop = SmashTarget(call, networkID)) PlasticCrush(*prop, /*boxColliderRule=*/true);
}

void GameCalls::On(calls::SmashWatermelonRPC, Info call, int32_t networkID) {
  if (engine::GameObject* prop = SmashTarget(call, networkID)) WatermelonFallApart(*prop);
}

void GameCalls::On(calls::SmashPineappleRPC, Info call, int32_t networkID) {
  if (engine::GameObject* prop = SmashTarget(call, networkID)) PineappleFallApart(*prop);
}

void GameCalls::On(calls::SmashFruitsRPC, Info call, int32_t networkID) {
  if (engine::GameObject* prop = SmashTarget(call, networkID)) FruitsFallApart(*prop);
}

}  // namespace game

// The network session's remote calls: the catalogue with each call's arguments and who may send
// it, the senders, the checks every received call passes, and the handlers of the session, stage,
// score, throw and end-of-game calls. The prop calls' handlers are in multiplayer_props.cpp.
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/conveyor/check_prop.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/services/leaderboard_handler.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage_type.h"
#include "game/session/ui_hud.h"
#include "game/throwing/move_player_object.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_manager.h"

namespace game {

using platform::RemoteCallInfo;
using platform::RemoteValue;
using VT = platform::RemoteValueType;

// Ties each call name to its argument types, two sending rules and the code that runs it.
// RegisterRemoteCalls hands these rows to the network view; a sender method packs its arguments
// into Send, which passes the call to the room and then runs it here through RunOwnCall. Own calls
// and those of other players meet in Receive, which applies the row's rules before the row's
// lambda checks stage types, prop IDs or values and calls the handler. runningOwnCall_ tells the
// two paths apart, and inGame_, set by LoadLevel, opens the rows marked duringGame, so LoadLevel
// has to come first.
struct MultiplayerConnect::CallRule {
  const char* name;
  // Order counts: the row's lambda reads its arguments by index, with the type listed here at that
  // index.
  std::vector<VT> types;
  bool masterOnly;  // the session, stage, spawning, leave and heartbeat calls
  bool duringGame;  // changes only a game in progress on this peer
  // A plain function pointer, so the lambdas in the table capture nothing and get the component as
  // a parameter.
  void (*run)(MultiplayerConnect&, const RemoteCallInfo&);
};

namespace {

// The four argument readers dereference without a check, so index and type must agree with the
// row's `types`. A row that declares {Int, Bool} may use IntArg(i, 0) and BoolArg(i, 1), not the
// reverse.
int32_t IntArg(const RemoteCallInfo& call, size_t i) {
  return *call.Get<int32_t>(i);
}
float FloatArg(const RemoteCallInfo& call, size_t i) {
  return *call.Get<float>(i);
}
bool BoolArg(const RemoteCallInfo& call, size_t i) {
  return *call.Get<bool>(i);
}
// Hands out a reference into the call's own arguments, so a handler that needs the text later has
// to copy it.
const std::string& TextArg(const RemoteCallInfo& call, size_t i) {
  return *call.Get<std::string>(i);
}

// Calls a callback only if one is installed; calling an empty std::function would throw
// std::bad_function_call.
template <class Fn, class... Args>
void Run(const Fn& fn, Args&&... args) {
  if (fn) fn(std::forward<Args>(args)...);
}

// May be null, so the handlers test the result before they use it.
UIManager* Ui() {
  return UIManager::Instance;
}

// Does nothing when no multiplayer shooter exists on this peer.
void SetShooterPaused(bool paused) {
  if (ShootScriptMultiplayer::Instance) ShootScriptMultiplayer::Instance->isPaused = paused;
}

// Falls back to the initial step when there is no session controller, so a hit still raises the
// speed by a defined amount.
float SpeedStep() {
  return SmashSessionController::Instance ? SmashSessionController::Instance->ConveyorSpeedStep
                                          : SmashSessionController::InitialConveyorSpeedStep;
}

}  // namespace

// Needs view_ to be set already: without a view it returns and no call gets a handler.
void MultiplayerConnect::RegisterRemoteCalls() {
  using C = MultiplayerConnect;
  using I = const RemoteCallInfo&;
  // Static because the registered closures keep references to these rows, which must therefore
  // outlive this function. The lambdas stand inside a member function and so may call the
  // component's private handlers.
  static const std::vector<CallRule> kCalls = {
      // The master runs the game.
      {"LoadLevel", {VT::Bool}, true, false, [](C& c, I i) { c.LoadLevel(BoolArg(i, 0)); }},
      {"StartGameRPC",
       {VT::Int},
       true,
       true,
       [](C& c, I i) {
         if (c.CheckStageType(i, IntArg(i, 0), false)) c.StartGameRPC(IntArg(i, 0));
       }},
      {"ChangeUIRPC", {}, true, true, [](C& c, I) { c.ChangeUIRPC(); }},
      {"StartSmashStageRPC",
       {VT::Int},
       true,
       true,
       [](C& c, I i) {
         if (c.CheckStageType(i, IntArg(i, 0), true)) c.StartSmashStageRPC(IntArg(i, 0));
       }},
      {"UpdateLeaveTextRPC",
       {VT::Int, VT::Int},
       true,
       true,
       [](C& c, I i) {
         // The stage type is the second argument here; the first is the number of props left,
         // which is passed on as it is.
         if (c.CheckStageType(i, IntArg(i, 1), false)) c.UpdateLeaveTextRPC(IntArg(i, 0), IntArg(i, 1));
       }},
      {"UpdateThumbnailsRPC",
       {VT::Int},
       true,
       true,
       [](C& c, I i) {
         if (c.CheckStageType(i, IntArg(i, 0), false)) c.UpdateThumbnailsRPC(IntArg(i, 0));
       }},
      {"UpdateTimerHUDTextRPC",
       {VT::Float},
       true,
       true,
       [](C& c, I i) { c.UpdateTimerHUDTextRPC(FloatArg(i, 0)); }},
      {"ShowSummaryScreenRPC",
       {VT::Float, VT::Int},
       true,
       true,
       [](C& c, I i) { c.ShowSummaryScreenRPC(FloatArg(i, 0), IntArg(i, 1)); }},
      {"CloseSummaryScreenRPC", {}, true, true, [](C& c, I) { c.CloseSummaryScreenRPC(); }},
      {"LoadNextStageRPC",
       {VT::Int},
       true,
       true,
       [](C& c, I i) {
         if (c.CheckStageType(i, IntArg(i, 0), false)) c.LoadNextStageRPC(IntArg(i, 0));
       }},
      {"DecrementScoreRPC", {VT::Int}, true, true, [](C& c, I i) { c.DecrementScoreRPC(IntArg(i, 0)); }},
      {"GameOver", {}, true, true, [](C& c, I) { c.GameOver(); }},
      {"Retry", {}, true, false, [](C& c, I) { c.Retry(); }},
      {"LeaveRoom", {}, true, false, [](C& c, I) { c.LeaveRoom(); }},
      {"MasterConnectedRpc", {}, true, false, [](C& c, I) { c.MasterConnectedRpc(); }},
      // The master spawns.
      {"ChangePropParentAndEnableRPC",
       {VT::Int, VT::Text},
       true,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) Run(c.onChangePropParentAndEnable, IntArg(i, 0), TextArg(i, 1));
       }},
      {"SetPropPositionRPC",
       {VT::Int, VT::Vector},
       true,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0)))
           c.SetPropPositionRPC(IntArg(i, 0), platform::FromWire(*i.Get<rooms::Vec3>(1)));
       }},
      {"UnfreezeConstraintsRPC",
       {VT::Int},
       true,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) Run(c.onUnfreezeConstraints, IntArg(i, 0));
       }},
      {"RemoveObjectFromListRPC",
       {VT::Bool, VT::Int},
       true,
       true,
       [](C& c, I i) {
         // The flag comes first and the network ID second, the reverse of MoveObjectAwayRPC, so
         // the ID is read from index 1.
         if (c.CheckProp(i, IntArg(i, 1))) c.RemoveObjectFromListRPC(BoolArg(i, 0), IntArg(i, 1));
       }},
      // Every player throws and hits.
      {"IncrementScoreRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         // Any player may send a hit, so its value is compared with the one constant: 1 passes,
         // while 5 is refused with "a hit is worth 1, not 5" and leaves score and conveyor speed
         // as they were.
         if (IntArg(i, 0) != kScorePerHit)
           return c.Reject(
               i, "a hit is worth " + std::to_string(kScorePerHit) + ", not " + std::to_string(IntArg(i, 0)));
         c.IncrementScoreRPC(IntArg(i, 0));
       }},
      {"IncreaseConveyorSpeedRPC", {}, false, true, [](C& c, I) { c.IncreaseConveyorSpeedRPC(); }},
      {"BallDirectionRPC",
       {VT::Float, VT::Float, VT::Float, VT::Float, VT::Float, VT::Float, VT::Text},
       false,
       true,
       [](C& c, I i) {
         // The thrower sees its own ball already.
         if (c.runningOwnCall_) return;
         c.BallDirectionRPC(FloatArg(i, 0), FloatArg(i, 1), FloatArg(i, 2), FloatArg(i, 3), FloatArg(i, 4),
                            FloatArg(i, 5), TextArg(i, 6));
       }},
      {"MoveObjectAwayRPC",
       {VT::Int, VT::Bool},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) Run(c.onMoveObjectAway, IntArg(i, 0), BoolArg(i, 1));
       }},
      {"SmashGlassRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowGlassSmash(IntArg(i, 0));
       }},
      {"SmashSodaCanRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowSodaCanSmash(IntArg(i, 0));
       }},
      {"SmashOilCanRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowOilCanSmash(IntArg(i, 0));
       }},
      {"SmashAllergyRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowAllergySmash(IntArg(i, 0));
       }},
      {"SmashGlassfulRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowGlassfullSmash(IntArg(i, 0));
       }},
      {"SmashPETRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowPETSmash(IntArg(i, 0));
       }},
      {"SmashWatermelonRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowWatermelonSmash(IntArg(i, 0));
       }},
      {"SmashPineappleRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowPineappleSmash(IntArg(i, 0));
       }},
      {"SmashFruitsRPC",
       {VT::Int},
       false,
       true,
       [](C& c, I i) {
         if (c.CheckProp(i, IntArg(i, 0))) c.ShowFuitsSmash(IntArg(i, 0));
       }},
  };
  platform::NetworkView* view = view_.get();
  if (!view) return;
  // The row is taken by reference: capturing a loop copy would leave the closure pointing at an
  // object that is gone after the iteration. `this` is captured as a bare pointer and does not
  // keep the component alive.
  for (const CallRule& rule : kCalls)
    view->RegisterRemoteCall(rule.name, rule.types,
                             [this, &rule](const RemoteCallInfo& call) { Receive(rule, call); });
}

// ---- sending and receiving ----

bool MultiplayerConnect::Send(std::string name, std::vector<RemoteValue> args) {
  // Built before name and args are moved into the client below; the error text and the local run
  // both need them afterwards.
  RemoteCallInfo own{localActor_, kMultiplayerConnectViewId, name, args};
  if (client_ && client_->InRoom()) {
    // A failed send returns before the local handler runs, so this peer does not apply a change
    // that was not sent to the others.
    if (!client_->SendRemoteCall(kMultiplayerConnectViewId, std::move(name), std::move(args))) {
      engine::Log::Error("MultiplayerConnect: \"" + own.name + "\" could not be sent");
      return false;
    }
    // Counts calls handed to the room only; calls of a game that goes on alone are not included.
    ++tally_.sent;
  } else if (!inGame_) {
    return false;  // outside a room a call goes nowhere
  }
  // In a room the sender's handler runs now; a game whose connection dropped goes on here alone.
  RunOwnCall(own);
  // True means the call was sent or run locally, not that the local handler accepted it: Receive
  // may still have refused it here.
  return true;
}

// Puts an own call through the view like a received one, so the same rules and argument checks
// apply to both.
void MultiplayerConnect::RunOwnCall(const RemoteCallInfo& call) {
  platform::NetworkView* view = view_.get();
  if (!view) return;
  // The old value is kept because a handler may send a further call. When that inner call ends the
  // flag goes back to true, not false, and the rest of the outer handler still counts as an own
  // call.
  const bool outer = runningOwnCall_;
  runningOwnCall_ = true;
  view->Invoke(call);
  runningOwnCall_ = outer;
}

// The one entrance to the handlers for own and received calls. The room and sender tests are
// skipped for own calls, which carry this player's actor number and may run with no room at all.
void MultiplayerConnect::Receive(const CallRule& rule, const RemoteCallInfo& call) {
  if (!runningOwnCall_) {
    if (!client_ || !client_->InRoom()) return;   // left or leaving: what still comes in changes nothing
    if (call.senderActor == localActor_) return;  // its handler ran when it was sent
    // Counted before the rules are applied, so a refused call shows up in both `received` and
    // `rejected`.
    ++tally_.received;
  }
  // The sender is tested before the game state, so a call that breaks both rules is logged with
  // this reason and counted as rejected once.
  if (rule.masterOnly && !IsFromMaster(call)) return Reject(call, "only the master client sends it");
  if (rule.duringGame && !inGame_) return Reject(call, "this player is not in a game");
  rule.run(*this, call);
}

// An own call is judged by this client's current role, a received one by comparing actor numbers
// with the present master. With actor 1 as master, a call from actor 3 fails; once the role passes
// to 3, calls from 1 fail instead. With no client or no known master the answer is false.
bool MultiplayerConnect::IsFromMaster(const RemoteCallInfo& call) const {
  if (runningOwnCall_) return IsMasterClient();
  const platform::RoomPlayer* master = client_ ? client_->MasterClient() : nullptr;
  return master && master->actorNumber == call.senderActor;
}

// Logs each refusal but counts only those of received calls, which keeps `rejected` comparable
// with `received`. It can be const because tally_ is mutable.
void MultiplayerConnect::Reject(const RemoteCallInfo& call, const std::string& why) const {
  if (!runningOwnCall_) ++tally_.rejected;
  engine::Log::Warning("MultiplayerConnect: ignored \"" + call.name + "\" from player " +
                       std::to_string(call.senderActor) + ": " + why);
}

// Accepts a number only if it is a known stage type and, when a session exists, one of that
// session's stages has it. needsStage decides the case without a session: true refuses the call,
// false lets it through because those handlers work on screens alone.
bool MultiplayerConnect::CheckStageType(const RemoteCallInfo& call, int stageType, bool needsStage) const {
  // Comes first so that a number outside the enum is refused even on a peer with no session to
  // search.
  if (!IsSmashStageType(stageType)) {
    Reject(call, "stage type " + std::to_string(stageType) + " has no stage");
    return false;
  }
  SmashSessionController* session = SmashSessionController::Instance;
  if (!session) {
    if (needsStage) Reject(call, "this player has no game scene");
    return !needsStage;
  }
  // Empty entries in the list are skipped; the first stage of the wanted type is enough.
  for (const auto& stage : session->SmashStages)
    if (stage && static_cast<int>(stage->Type) == stageType) return true;
  Reject(call, "stage type " + std::to_string(stageType) + " has no stage");
  return false;
}

// Looks up the prop and reports a miss itself, so callers only test the result for null and stay
// silent. A null result means the refusal is already logged and, for a received call, counted.
engine::GameObject* MultiplayerConnect::CheckProp(const RemoteCallInfo& call, int networkID) const {
  engine::GameObject* prop = FindProp(networkID);
  if (!prop) Reject(call, "network ID " + std::to_string(networkID) + " names no prop of this game");
  return prop;
}

// ---- senders ----

void MultiplayerConnect::StartMultiplayer() {
  Send("LoadLevel", {true});
}
void MultiplayerConnect::StartGame(int index) {
  Send("StartGameRPC", {index});
}
void MultiplayerConnect::ChangeUI() {
  Send("ChangeUIRPC", {});
}
void MultiplayerConnect::StartSmashStage(int smashStageID) {
  Send("StartSmashStageRPC", {smashStageID});
}
void MultiplayerConnect::UpdateLeaveText(int goodPropsLeft, int goodPropsType) {
  Send("UpdateLeaveTextRPC", {goodPropsLeft, goodPropsType});
}
void MultiplayerConnect::UpdateThumbnails(int index) {
  Send("UpdateThumbnailsRPC", {index});
}
void MultiplayerConnect::UpdateTimerHUDText(float time) {
  Send("UpdateTimerHUDTextRPC", {time});
}
void MultiplayerConnect::ShowSummaryScreen(float timeBonus, int badPropsCollected) {
  Send("ShowSummaryScreenRPC", {timeBonus, badPropsCollected});
}
void MultiplayerConnect::CloseSummaryScreen() {
  Send("CloseSummaryScreenRPC", {});
}
void MultiplayerConnect::LoadNextStage(int index) {
  Send("LoadNextStageRPC", {index});
}
void MultiplayerConnect::IncrementScore(int value) {
  Send("IncrementScoreRPC", {value});
}
void MultiplayerConnect::DecrementScore(int value) {
  Send("DecrementScoreRPC", {value});
}
void MultiplayerConnect::IncreaseConveyorSpeed() {
  Send("IncreaseConveyorSpeedRPC", {});
}
void MultiplayerConnect::DoGameOver() {
  Send("GameOver", {});
}
void MultiplayerConnect::RetryMultiplayer() {
  Send("Retry", {});
}
// Adds this player's name as the seventh argument, to match the six floats and one text of the
// row.
void MultiplayerConnect::SendBallDirection(float ballX, float ballY, float ballZ, float playerX,
                                           float playerY, float playerZ) {
  Send("BallDirectionRPC", {ballX, ballY, ballZ, playerX, playerY, playerZ, username});
}
void MultiplayerConnect::ChangePropParentAndEnable(int networkID, const std::string& objectName) {
  Send("ChangePropParentAndEnableRPC", {networkID, objectName});
}
// The position is local, not world, and is converted to the wire's vector type; the receiving row
// converts it back with FromWire.
void MultiplayerConnect::SetPropPosition(int networkID, engine::Vector3 localPosition) {
  Send("SetPropPositionRPC", {networkID, platform::ToWire(localPosition)});
}
void MultiplayerConnect::UnfreezeConstraints(int networkID) {
  Send("UnfreezeConstraintsRPC", {networkID});
}
// Keeps the flag-then-ID order of its row; swapping the two would no longer match {Bool, Int}.
void MultiplayerConnect::RemoveObjectFromList(bool isTarget, int networkID) {
  Send("RemoveObjectFromListRPC", {isTarget, networkID});
}
void MultiplayerConnect::MoveObjectAway(int networkID, bool isTarget) {
  Send("MoveObjectAwayRPC", {networkID, isTarget});
}
void MultiplayerConnect::SmashGlass(int networkID) {
  Send("SmashGlassRPC", {networkID});
}
void MultiplayerConnect::SmashSodaCan(int networkID) {
  Send("SmashSodaCanRPC", {networkID});
}
void MultiplayerConnect::SmashOilCan(int networkID) {
  Send("SmashOilCanRPC", {networkID});
}
void MultiplayerConnect::SmashAllergy(int networkID) {
  Send("SmashAllergyRPC", {networkID});
}
void MultiplayerConnect::SmashGlassful(int networkID) {
  Send("SmashGlassfulRPC", {networkID});
}
void MultiplayerConnect::SmashPET(int networkID) {
  Send("SmashPETRPC", {networkID});
}
void MultiplayerConnect::SmashWatermelon(int networkID) {
  Send("SmashWatermelonRPC", {networkID});
}
void MultiplayerConnect::SmashPineapple(int networkID) {
  Send("SmashPineappleRPC", {networkID});
}
void MultiplayerConnect::SmashFruits(int networkID) {
  Send("SmashFruitsRPC", {networkID});
}

// Returns at once; the call goes out from the routine after kMoveObjectAwayDelay, 0.8 seconds, so
// the smashed prop stays visible meanwhile.
void MultiplayerConnect::StartMoveObjectAwayWithDelay(int networkID, bool isTarget) {
  StartRoutine(MoveObjectAwayAfter(networkID, isTarget));
}

engine::Routine MultiplayerConnect::MoveObjectAwayAfter(int networkID, bool isTarget) {
  co_await engine::WaitForSeconds(kMoveObjectAwayDelay);
  if (inGame_) MoveObjectAway(networkID, isTarget);  // a game over in between took the props away
}

// ---- handlers ----

void MultiplayerConnect::LoadLevel(bool trigger) {
  // CheckProp is the class here, although this component has a method of that name: before `::`
  // the language looks up only types and namespaces.
  CheckProp::myScore = 0;
  LeaderboardHandler::GameStarted(true);
  inGame_ = true;
  // The flag may still be true from an earlier game, so each start clears it.
  gameSceneSeen_ = false;
  // Records the role at the start; IsMasterClient can give another answer later, when the master
  // changes or the room is gone.
  masterOfGame_ = IsMasterClient();
  // With false the score and game state are reset but neither start callback runs.
  // StartMultiplayer sends true.
  if (!trigger) return;
  if (IsMasterClient()) {
    Run(StartMultiplayerAsMaster);
  } else {
    Run(StartMultiplayerAsNonMaster);
  }
}

// Without the screen callback the call is only logged; it does not count as rejected, since the
// call itself was valid.
void MultiplayerConnect::StartGameRPC(int index) {
  if (screens.ShowInitialPopup) {
    screens.ShowInitialPopup(index);
  } else {
    engine::Log::Warning("MultiplayerConnect: no screens.ShowInitialPopup installed");
  }
}

void MultiplayerConnect::ChangeUIRPC() {
  Run(OnChangeUI);
}

// Lifts the pause that the summary screen may have set, then starts the stage. The cast relies on
// CheckStageType having accepted the number beforehand.
void MultiplayerConnect::StartSmashStageRPC(int smashStageID) {
  SetShooterPaused(false);
  if (SmashSessionController* session = SmashSessionController::Instance)
    session->StartSmashStage(static_cast<SmashStageType>(smashStageID));
}

void MultiplayerConnect::UpdateLeaveTextRPC(int goodPropsLeft, int propTypeIndex) {
  // Repeats the type test because the cast and ToText below need a real stage type, whoever calls
  // this method.
  if (!IsSmashStageType(propTypeIndex)) return;
  if (UIManager* ui = Ui())
    ui->UpdateLeaveText(goodPropsLeft, ToText(static_cast<SmashStageType>(propTypeIndex)));
}

void MultiplayerConnect::UpdateThumbnailsRPC(int index) {
  if (UIManager* ui = Ui()) ui->UpdateThumbnails(index);
}

void MultiplayerConnect::UpdateTimerHUDTextRPC(float time) {
  if (UIManager* ui = Ui()) ui->UpdateTimeOnHUD(time);
}

// Pauses throwing while the summary is up; CloseSummaryScreenRPC or the next StartSmashStageRPC
// lifts the pause. The pause is set even if there is no UI to show.
void MultiplayerConnect::ShowSummaryScreenRPC(float timeBonus, int badPropsCollected) {
  SetShooterPaused(true);
  if (UIManager* ui = Ui()) ui->ShowSummaryScreen(timeBonus, badPropsCollected);
}

void MultiplayerConnect::CloseSummaryScreenRPC() {
  SetShooterPaused(false);
  if (UIManager* ui = Ui()) ui->CloseSummaryScreen();
}

void MultiplayerConnect::LoadNextStageRPC(int index) {
  if (screens.ShowPreStagePopup) {
    screens.ShowPreStagePopup(index);
  } else {
    engine::Log::Warning("MultiplayerConnect: no screens.ShowPreStagePopup installed");
  }
}

namespace {

// The fallback when no UpdateScoreUI is installed: it writes the score straight to the HUD and
// does nothing while the UI manager or its HUD is absent.
void ShowScore() {
  if (UIManager* ui = Ui())
    if (UIHUD* hud = ui->HUDScreen.get()) hud->SetScoreText(CheckProp::myScore);
}

}  // namespace

// A hit changes two things on each peer that runs it: the score and the conveyor speed. From score
// 4, a value of 1 gives 5 and the speed grows by one step. Both change before the display is
// refreshed, so the callback reads the new score.
void MultiplayerConnect::IncrementScoreRPC(int value) {
  CheckProp::myScore += value;
  CheckProp::NewConveyerSpeed += SpeedStep();
  if (UpdateScoreUI) {
    UpdateScoreUI();
  } else {
    ShowScore();
  }
}

// Lowers the score alone; the conveyor keeps the speed it has gained. There is no floor at zero:
// score 0 less 1 gives -1.
void MultiplayerConnect::DecrementScoreRPC(int value) {
  CheckProp::myScore -= value;
  if (UpdateScoreUI) {
    UpdateScoreUI();
  } else {
    ShowScore();
  }
}

// Raises the speed by one step without touching the score, using this peer's own session
// controller for the step.
void MultiplayerConnect::IncreaseConveyorSpeedRPC() {
  CheckProp::NewConveyerSpeed += SpeedStep();
}

void MultiplayerConnect::GameOver() {
  // Comes before the callback, so GameOverAction already finds this peer out of its game, and
  // calls marked duringGame are refused until the next LoadLevel.
  EndGame();
  // Every peer's marker goes with its game, not only the master's.
  if (MovePlayerObject::Instance) MovePlayerObject::Instance->StopMoveObjectToCamera();
  Run(GameOverAction, true);
}

// Allowed outside a game because it follows a game over. Peers pass on the master's name, but the
// flag is each peer's own role: true on the master, false elsewhere.
void MultiplayerConnect::Retry() {
  Run(OnRetryButtonPressed, MasterClientName(), IsMasterClient());
}

void MultiplayerConnect::MasterConnectedRpc() {
  engine::Log::Error("RPC Master Is Connected");
  // Only sets the flag; the watch clears it, so a flag still clear at the watch's next look means
  // no heartbeat arrived in between.
  MasterConnected = true;
}

// Runs for other players' throws only, as the row skips own calls. The thrower's name is part of
// the call but is left unnamed here because the ball does not need it.
void MultiplayerConnect::BallDirectionRPC(float ballX, float ballY, float ballZ, float playerX, float playerY,
                                          float playerZ, const std::string&) {
  if (ShootScriptMultiplayer* shooter = ShootScriptMultiplayer::Instance)
    shooter->SendBallFromPlayer(ballX, ballY, ballZ, playerX, playerY, playerZ);
}

}  // namespace game

/*
 * Takes a player from the multiplayer button to a logged-in account, through one coroutine and a
 * chain of callbacks. Start launches Run, which gets the sign-in's token, then goes to LogIn with
 * stored credentials or to RegisterThenLogIn without them; a refused stored login also falls
 * through to the registration, whose login is the last try. Callbacks and timers carry the flow
 * and step numbers they were made with, and are dropped once either counter has moved on.
 * Succeeded and Failed both put the state back to Idle, without which Start and CreateAccount
 * would refuse the next attempt.
 */
#include "game/ui/multiplayer_login.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/services/display_name.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/login.h"
#include "game/services/register.h"
#include "game/services/stored_credentials.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "platform/gameservices/game_services.h"

namespace game {

namespace {

constexpr int kSignInPollMs = 50;

// This sign-in has answered and brought the signed identity token the account service checks.
bool SignedIn() {
  // Both halves are needed: Run clears the flag but not the token, so a token left by an earlier
  // sign-in must not pass alone.
  return LeaderboardHandler::isConnectedToGameServices && !LeaderboardHandler::PlayGamesToken.empty();
}

void StartTrackingWatch() {
  if (ARGamePlaneManager::Instance)
    engine::Start(ARGamePlaneManager::Instance->CheckTrackingDistance(), "CheckTrackingDistance");
}

}  // namespace

const char* MultiplayerLogin::ToText(State state) {
  switch (state) {
    case State::Idle:
      return "Idle";
    case State::Starting:
      return "Starting";
    case State::SigningIn:
      return "SigningIn";
    case State::LoggingIn:
      return "LoggingIn";
    case State::Registering:
      return "Registering";
  }
  return "?";
}

const char* MultiplayerLogin::Title(Failure failure) {
  return failure == Failure::NoAnswer ? "Failed to login" : "Login Failed";
}

void MultiplayerLogin::SetState(State next) {
  // A repeated state returns early, so the log holds real transitions only.
  if (next == state_) return;
  engine::Log::Debug(std::string("Multiplayer login ") + ToText(state_) + " -> " + ToText(next));
  state_ = next;
}

void MultiplayerLogin::Start() {
  if (IsBusy() || ui_.isConnecting()) return;
  // The first sign-in asks the player's name first; a bot playing a room plays under the
  // profile's default.
  if (ui_.AskForDisplayName && DisplayName::Stored().empty() && StoredCredentials::Username().empty())
    return AskForName();
  // The state changes before the coroutine is started, so a second press during the start delay is
  // already refused by IsBusy.
  SetState(State::Starting);
  ++step_;
  engine::Start(Run(engine::Handle<UIManager>(&ui_), ++flow_), "DoLogin");
}

void MultiplayerLogin::ShowNameOnTheMenu() {
  UIMenu* menu = ui_.MainMenuScreen.get();
  engine::Button* button = menu ? menu->FindButton(UIManager::kNameButton) : nullptr;
  if (engine::Text* caption = button ? button->caption() : nullptr)
    caption->text = DisplayName::Stored().empty() ? "Your name" : "Name: " + DisplayName::Stored();
}

// The same name returns before anything is touched, so confirming the current name keeps the
// account. A player without stored credentials only gets the new name; the rest drops the old
// account's traces.
void MultiplayerLogin::ChangeName(const std::string& name) {
  if (name == DisplayName::Stored()) return;
  DisplayName::Store(name);
  ShowNameOnTheMenu();
  // An account keeps the name it was made with: a new name is a new player, whose account the
  // next multiplayer sign-in makes under it. The best score is the profile's and stays.
  if (StoredCredentials::Username().empty()) return;
  StoredCredentials::Clear();
  if (auto services = platform::GetGameServices()) services->ForgetPlayer();
  // With the flag down SignedIn is false again, so the old player's sign-in cannot pass for the
  // new one's.
  LeaderboardHandler::isConnectedToGameServices = false;
  engine::Log::Info("A new name: the next multiplayer sign-in makes its account");
}

void MultiplayerLogin::AskForName(const std::string& problem, bool thenSignIn) {
  UIPopup* popup = ui_.PopupScreen.get();
  if (!popup) return;
  ui_.Router().Leave(Screen::MainMenu);
  engine::Handle<UIManager> ui(&ui_);
  // Read before ShowQuestion below sets the popup up anew with its own initial text.
  const std::string typed = popup->InputField ? popup->InputField->text() : "";
  // What was typed when it is asked again, else the name kept, else a suggestion.
  std::string initial = !problem.empty() ? typed : "";
  if (initial.empty())
    initial = !DisplayName::Stored().empty() ? DisplayName::Stored() : DisplayName::Suggestion();
  popup->ShowQuestion(
      "Your name", initial,
      problem.empty() ? std::string("The name other players see: ") + DisplayName::kRules : problem,
      PopupButton{"Okay",
                  [ui, thenSignIn] {
                    // The answer can come long after this call, so the manager and its popup are
                    // looked up again through the handle.
                    if (!ui || !ui->PopupScreen) return;
                    const std::string name = ui->PopupScreen->TakeInputText();
                    // An empty reason means the name is acceptable; otherwise the question opens
                    // again with the reason as its message, and thenSignIn is passed on so the
                    // outcome stays the same.
                    if (std::string why = DisplayName::Problem(name); !why.empty())
                      return ui->AccountLogin().AskForName(why, thenSignIn);
                    // The name is stored before Start runs: Start asks for a name when neither a
                    // name nor a username is stored, and would come straight back to this
                    // question.
                    ui->AccountLogin().ChangeName(name);
                    ui->HidePopup();
                    if (thenSignIn) return ui->AccountLogin().Start();
                    ui->ShowMainMenuPerAR();
                  }},
      PopupButton{"Back", [ui] {
                    if (!ui) return;
                    if (ui->PopupScreen) ui->PopupScreen->TakeInputText();
                    ui->HidePopup();
                    ui->ShowMainMenuPerAR();
                  }});
}

// Static, and given a handle instead of `this`, because the UI manager can be destroyed during a
// wait. After a co_await the handle is tested before it is used, and the flow number tells whether
// this login is still the current one.
engine::Task<> MultiplayerLogin::Run(engine::Handle<UIManager> ui, uint64_t flow) {
  ui->Router().Leave(Screen::MainMenu);
  if (UIPopup* popup = ui->PopupScreen.get()) popup->ShowWaiting("Logging in");
  co_await engine::Delay(kStartDelayMs);
  if (!ui) co_return;
  MultiplayerLogin& self = ui->AccountLogin();
  // Passing the current step makes that part of the test trivially true: what counts here is that
  // the login is busy and the flow unchanged.
  if (!self.AwaitingAnswer(flow, self.step_)) co_return;
  // Only this sign-in's answer counts: the identity token it brings is the one a registration uses.
  self.SetState(State::SigningIn);
  // Cleared before Authenticate is called; clearing it afterwards could wipe out an answer that
  // had already come.
  LeaderboardHandler::isConnectedToGameServices = false;
  co_await LeaderboardHandler::Authenticate();
  // Counts nominal delays, not a clock. With SignInWaitMs at 200, say, it checks at 0, 50, 100 and
  // 150 ms, and the SignedIn test after the loop is the last look, at 200. Time spent inside
  // Authenticate is not counted.
  for (int waited = 0; ui && waited < ui->SignInWaitMs; waited += kSignInPollMs) {
    if (SignedIn()) break;
    co_await engine::Delay(kSignInPollMs);
    if (!ui || flow != ui->AccountLogin().flow_) co_return;
  }
  // Needed besides the test inside the loop: the loop may end without a single pass, when the
  // manager has gone during Authenticate or the wait is zero.
  if (!ui || flow != ui->AccountLogin().flow_) co_return;
  if (!SignedIn()) {
    engine::Log::Warning("Multiplayer login: the game-services sign-in did not answer in time");
    ui->AccountLogin().Failed(Failure::NoAnswer);
    co_return;
  }
  // The stored account first; on first use (or after a logout) the sign-in makes or finds it.
  const std::string username = StoredCredentials::Username();
  const std::string password = StoredCredentials::Password();
  // Half a pair cannot log in, so one missing value is treated like no account at all.
  if (username.empty() || password.empty()) {
    ui->AccountLogin().RegisterThenLogIn(flow);
  } else {
    ui->AccountLogin().LogIn(flow, username, password, false);
  }
}

void MultiplayerLogin::LogIn(uint64_t flow, const std::string& username, const std::string& password,
                             bool afterRegistration) {
  if (!Login::Instance) return Failed(Failure::NoAnswer);
  SetState(State::LoggingIn);
  // Each request takes a fresh step number, which its callbacks and its timer share. If this login
  // is step 6 and is refused, the registration becomes step 7, and the timer still running for
  // step 6 finds a mismatch and does nothing.
  const uint64_t step = ++step_;
  engine::Handle<UIManager> ui(&ui_);
  Login::Instance->LoginAccount(
      username, password,
      [ui, flow, step, username, password](const std::string&) {
        if (!ui || !ui->AccountLogin().AwaitingAnswer(flow, step)) return;
        ui->AccountLogin().Succeeded(username, password);
      },
      [ui, flow, step, afterRegistration](const std::string&) {
        if (!ui || !ui->AccountLogin().AwaitingAnswer(flow, step)) return;
        // Stored credentials the account no longer takes: the sign-in finds the account again.
        if (afterRegistration) return ui->AccountLogin().Failed(Failure::Refused);
        ui->AccountLogin().RegisterThenLogIn(flow);
      });
  // The timer starts after the request; if the answer has already come, the state or step has
  // moved on and the timer ends quietly.
  WaitForAnswer(flow, step);
}

// Reached from three places: Run without stored credentials, LogIn after a refusal, and
// CreateAccount. The caller must have set a busy state and a current flow, or the answers would be
// dropped.
void MultiplayerLogin::RegisterThenLogIn(uint64_t flow) {
  if (UIPopup* popup = ui_.PopupScreen.get()) popup->ShowWaiting("Creating account");
  if (!Register::Instance) return Failed(Failure::Refused);
  SetState(State::Registering);
  const uint64_t step = ++step_;
  engine::Handle<UIManager> ui(&ui_);
  Register::Instance->RegisterAccount(
      [ui, flow, step] {
        if (!ui || !ui->AccountLogin().AwaitingAnswer(flow, step)) return;
        // The registration has stored the account's name and new device key; they log in now.
        if (!Register::Instance) return ui->AccountLogin().Failed(Failure::Refused);
        const platform::RegisterUserRequest& made = Register::Instance->registerUserRequest;
        ui->AccountLogin().LogIn(flow, made.username, made.password, true);
      },
      [ui, flow, step](const std::string&) {
        if (!ui || !ui->AccountLogin().AwaitingAnswer(flow, step)) return;
        ui->Router().Leave(Screen::CreateAccount);
        // Another account has the name: the player picks another, and the sign-in asks again.
        if (ui->AskForDisplayName && Register::Instance &&
            Register::Instance->lastErrorCode == Register::kNameTaken) {
          // Back to Idle before the question opens, because its "Okay" calls Start, which refuses
          // while busy. The new flow number retires this registration's timer as well.
          ui->AccountLogin().SetState(State::Idle);
          ++ui->AccountLogin().flow_;
          return ui->AccountLogin().AskForName("That name is another player's: pick another");
        }
        ui->AccountLogin().Failed(Failure::Refused);
      });
  WaitForAnswer(flow, step);
}

void MultiplayerLogin::WaitForAnswer(uint64_t flow, uint64_t step) {
  // The lambda takes its values as parameters, not captures: the lambda object is gone after this
  // statement, while a coroutine's parameters are copied into its frame and outlive the delay.
  engine::Start(
      [](engine::Handle<UIManager> ui, uint64_t flow, uint64_t step) -> engine::Task<> {
        co_await engine::Delay(ui ? ui->AccountAnswerWaitMs : 0);
        // The timer is not cancelled when an answer comes; this test is what makes a late one
        // harmless.
        if (!ui || !ui->AccountLogin().AwaitingAnswer(flow, step)) co_return;
        engine::Log::Warning("Multiplayer login: the account service did not answer in time");
        ui->AccountLogin().Failed(Failure::NoAnswer);
      }(engine::Handle<UIManager>(&ui_), flow, step),
      "AccountAnswerWait");
}

// Skips the name question and the platform sign-in and goes straight to the registration. It takes
// its own flow and step, so answers to an earlier login cannot be mistaken for this one's.
void MultiplayerLogin::CreateAccount() {
  if (IsBusy() || ui_.isConnecting()) return;
  SetState(State::Starting);
  const uint64_t flow = ++flow_;
  ++step_;
  RegisterThenLogIn(flow);
}

void MultiplayerLogin::Succeeded(const std::string& username, const std::string& password) {
  // Idle and a new step come first, so this login's timer can no longer turn the success into a
  // failure dialog.
  SetState(State::Idle);
  ++step_;
  // Saved here, once the service has accepted this very pair.
  StoredCredentials::Save(username, password);
  ui_.Router().Leave(Screen::CreateAccount);
  ui_.HidePopup();
  StartTrackingWatch();
  if (ui_.ShowMultiplayer) ui_.ShowMultiplayer();
  ui_.SetButtonPerAR(ui_.DisableARButton);
  ui_.SetButtonPerAR(ui_.RePositionConveyorButton);
}

void MultiplayerLogin::Failed(Failure failure) {
  SetState(State::Idle);
  ++flow_;  // what the ended flow still awaits is dropped when it comes
  ui_.Router().Leave(Screen::Login);
  UIPopup* popup = ui_.PopupScreen.get();
  // Without a popup there is nobody to ask, so the player lands on the menu.
  if (!popup) return ui_.ShowMainMenuPerAR();
  engine::Handle<UIManager> ui(&ui_);
  popup->ShowMessage(Title(failure), "You can login again or play locally",
                     PopupButton{"Retry",
                                 [ui] {
                                   if (!ui) return;
                                   ui->HidePopup();
                                   if (ui->DoLogin) ui->DoLogin();
                                 }},
                     PopupButton{"Play Offline", [ui, failure] {
                                   if (ui) ui->AccountLogin().PlayOffline(failure);
                                 }});
}

// Closes the dialog, restores the menu and switches off the two buttons that need an account.
// Nothing in this class switches them on again.
void MultiplayerLogin::PlayOffline(Failure failure) {
  ui_.HidePopup();
  ui_.ShowMainMenuPerAR();
  // Nothing answered: the game plays on as before the login, with AR's own button.
  if (failure == Failure::NoAnswer) ui_.SetButtonPerAR(ui_.DisableARButton);
  StartTrackingWatch();
  if (UIMenu* menu = ui_.MainMenuScreen.get())
    menu->SetButtonInteractable(UIManager::kMultiplayerButton, false)
        .SetButtonInteractable(UIManager::kLeaderboardButton, false);
}

}  // namespace game

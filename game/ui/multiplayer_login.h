// The multiplayer button's login: the platform sign-in, the account login, and the registration on
// first use, as one small state machine of the UI manager's.
//
// The account: the stored name and device key log in; when there are none, or the account no longer
// takes them, the sign-in's identity token makes or finds the account (Register), whose new
// credentials then log in. Every wait has an end. The sign-in's identity is awaited SignInWaitMs;
// each account request AccountAnswerWaitMs. A login that fails or times out shows its dialog and
// ends: an answer that comes later is dropped, and nothing is sent with an identity this sign-in did
// not deliver.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/task.h"

namespace game {

class UIManager;

class MultiplayerLogin {
 public:
  enum class State {
    Idle,
    Starting,     // the short pause before the sign-in is asked for
    SigningIn,    // waiting for the platform sign-in's identity
    LoggingIn,    // waiting for the account service's login
    Registering,  // waiting for the account service to make or find the account
  };
  // Why a login ended without an account: nothing answered in time (the sign-in or the service),
  // or the service turned it down.
  enum class Failure { NoAnswer, Refused };

  static constexpr int kStartDelayMs = 1000;

  explicit MultiplayerLogin(UIManager& ui) : ui_(ui) {}

  // The multiplayer button. One login at a time, and none while the room service is being reached.
  void Start();
  // The name question: at the first sign-in (no name kept yet), and from the lobby's "Name" to
  // change it. A name that breaks the rules is asked again with the reason.
  // With `thenSignIn` the sign-in follows the name; without (the menu's name button) the player
  // goes back to the menu under the new name.
  void AskForName(const std::string& problem = "", bool thenSignIn = true);
  // The main menu's name button: "Name: Alma_7", or "Your name" before one is picked.
  void ShowNameOnTheMenu();
  // The account screen's button: an account for the platform sign-in held now, then its login.
  void CreateAccount();

  State state() const { return state_; }
  bool IsBusy() const { return state_ != State::Idle; }

  static const char* ToText(State state);
  // The failure dialog's title.
  static const char* Title(Failure failure);

 private:
  // Keeps a new name; a player with an account becomes a new player, whose account the next
  // sign-in makes under the new name.
  void ChangeName(const std::string& name);
  static engine::Task<> Run(engine::Handle<UIManager> ui, uint64_t flow);
  void SetState(State next);
  // The account service's answer to request `step` of login `flow` is still awaited.
  bool AwaitingAnswer(uint64_t flow, uint64_t step) const {
    return IsBusy() && flow == flow_ && step == step_;
  }
  void LogIn(uint64_t flow, const std::string& username, const std::string& password, bool afterRegistration);
  void RegisterThenLogIn(uint64_t flow);
  void WaitForAnswer(uint64_t flow, uint64_t step);
  void Succeeded(const std::string& username, const std::string& password);
  void Failed(Failure failure);
  void PlayOffline(Failure failure);

  UIManager& ui_;
  State state_ = State::Idle;
  uint64_t flow_ = 0;  // a login's answers count only for the flow that asked
  uint64_t step_ = 0;  // and only for its latest request
};

}  // namespace game

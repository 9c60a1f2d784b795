/*
 * Each setter adds its action through AddClickAction, which plays the click sound after it, and
 * returns the form so the three calls can be chained.
 */
#include "game/ui/ui_login.h"

#include "engine/ui/button.h"
#include "game/ui/screen_button.h"

namespace game {

UILogin& UILogin::AddActionToLoginButton(Action action) {
  AddClickAction(Login.get(), std::move(action));
  return *this;
}

UILogin& UILogin::AddActionToCreateAccountButton(Action action) {
  AddClickAction(CreateAccount.get(), std::move(action));
  return *this;
}

UILogin& UILogin::AddActionToBackButton(Action action) {
  AddClickAction(Back.get(), std::move(action));
  return *this;
}

}  // namespace game

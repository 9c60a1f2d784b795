/*
 * Both setters pass their action to AddClickAction, which skips an unset button, and return the
 * form so that calls can be chained.
 */
#include "game/ui/ui_create_account.h"

#include "engine/ui/button.h"
#include "game/ui/screen_button.h"

namespace game {

UICreateAccount& UICreateAccount::AddActionToCreateAccountButton(Action action) {
  AddClickAction(CreateAccount.get(), std::move(action));
  return *this;
}

UICreateAccount& UICreateAccount::AddActionToBackButton(Action action) {
  AddClickAction(Back.get(), std::move(action));
  return *this;
}

}  // namespace game

// The login form. Login uses the player's game-services identity, so the form's own fields are not
// read; its buttons log in, open the account form, or go back.
#pragma once

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
}

namespace game {

class UILogin : public UIBaseScreen {
 public:
  engine::Handle<engine::Button> Login;
  engine::Handle<engine::Button> CreateAccount;
  engine::Handle<engine::Button> Back;

  UILogin& AddActionToLoginButton(Action action);
  UILogin& AddActionToCreateAccountButton(Action action);
  UILogin& AddActionToBackButton(Action action);
};

}  // namespace game

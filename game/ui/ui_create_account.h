// The account form: user name, e-mail and password fields (registration uses the game-services
// identity, so they are not read), the create button and the back button.
#pragma once

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace game {

class UICreateAccount : public UIBaseScreen {
 public:
  engine::Handle<engine::InputField> Username;
  engine::Handle<engine::InputField> Email;
  engine::Handle<engine::InputField> Password;
  engine::Handle<engine::Button> CreateAccount;
  engine::Handle<engine::Button> Back;

  UICreateAccount& AddActionToCreateAccountButton(Action action);
  UICreateAccount& AddActionToBackButton(Action action);
};

}  // namespace game

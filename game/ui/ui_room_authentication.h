// The room-creation form: a room name and a password. No flow of the game opens it; its create
// button asks through the popup whether to use a password.
#pragma once

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace game {

class UIRoomAuthentication : public UIBaseScreen {
 public:
  engine::Handle<engine::InputField> RoomName;
  engine::Handle<engine::InputField> RoomPassword;
  engine::Handle<engine::Button> AuthenticateRoom;
  engine::Handle<engine::Button> Back;

  // The create button: "Create Game" / "Do you want to use a password" in the popup; "Yes" passes
  // the stored user name and the typed password to `action`, "No" an empty password.
  UIRoomAuthentication& AddActionToAuthenticateButton(std::function<void(std::string, std::string)> action);
  UIRoomAuthentication& AddActionToBackButton(Action action);
};

}  // namespace game

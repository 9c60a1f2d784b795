/*
 * Puts a question between the create button and the caller's action. A click opens the shared
 * popup, and the answer then calls the action with a user name and password. Handles are held
 * across the two clicks, since the form may be gone by the second.
 */
#include "game/ui/ui_room_authentication.h"

#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/services/stored_credentials.h"
#include "game/ui/screen_button.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"

namespace game {

UIRoomAuthentication& UIRoomAuthentication::AddActionToAuthenticateButton(
    std::function<void(std::string, std::string)> action) {
  engine::Handle<UIRoomAuthentication> self(this);
  AddClickAction(AuthenticateRoom.get(), [self, action] {
    UIPopup* popup = UIManager::Instance ? UIManager::Instance->PopupScreen.get() : nullptr;
    // `action` is tested once here, so both answers can call it without a check.
    if (!self || !popup || !action) return;
    popup->ShowMessage("Create Game", "Do you want to use a password",
                       PopupButton{"Yes",
                                   [self, action] {
                                     // Read when "Yes" is clicked, not when the question opens; a
                                     // form gone by then gives an empty password.
                                     const std::string password = self && self->RoomPassword
                                                                      ? self->RoomPassword->text()
                                                                      : std::string();
                                     action(StoredCredentials::Username(), password);
                                   }},
                       PopupButton{"No", [action] { action(StoredCredentials::Username(), ""); }});
  });
  return *this;
}

UIRoomAuthentication& UIRoomAuthentication::AddActionToBackButton(Action action) {
  AddClickAction(Back.get(), std::move(action));
  return *this;
}

}  // namespace game

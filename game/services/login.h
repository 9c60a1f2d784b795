// Logs in to the player-account service with a user name and password: the stored credentials
// (StoredCredentials), whose password is the account's device key. Shows nothing: the UI manager
// drives it and shows the outcome. Its multiplayer login: LoginAccount with StoredCredentials'
// name and password; when that fails, Register::RegisterAccount (the game-services identity token
// makes or finds the account and stores its new credentials), then LoginAccount with the
// registerUserRequest it filled. The player ID is public and is never a password.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "platform/accounts/account_service.h"

namespace game {

class Login : public engine::Component {
 public:
  static inline Login* Instance = nullptr;
  // The session ticket of the latest successful login (or registration): the room service's
  // proof of who the player is. Kept for the run only, never stored or logged; a logout clears it.
  static inline std::string SessionTicket;

  std::string TitleId = platform::kDefaultTitleId;
  // The latest login's request. Every call has a request of its own, so an earlier answer still
  // reports the name that call sent.
  std::shared_ptr<platform::LoginWithUsernameRequest> loginRequest =
      std::make_shared<platform::LoginWithUsernameRequest>();

  void Awake() override;
  void OnDestroy() override;

  // Returns at once. onSuccess gets the user name this call sent; onFailure, if given, the
  // service's error message.
  void LoginAccount(const std::string& username, const std::string& password,
                    std::function<void(const std::string&)> onSuccess,
                    std::function<void(const std::string&)> onFailure);
};

// Reports "no account service" the way the service reports its failures: later, on the main thread.
void FailLater(std::function<void(const std::string&)> onFailure);

}  // namespace game

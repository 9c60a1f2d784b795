// Makes (or finds) the player's account from the game-services identity: the signed identity token
// of the sign-in goes to the account service, which checks it, so the public display name and
// player ID alone open nothing. The account gets a new random device key, which becomes its stored
// password; its user name (the room service's name for the player) comes back from the service.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "platform/accounts/account_service.h"

namespace game {

class Register : public engine::Component {
 public:
  static inline Register* Instance = nullptr;

  // After a successful registration: the account's user name and its device key (the password to
  // store and log in with); no e-mail, as none holds any part of a credential.
  platform::RegisterUserRequest registerUserRequest;
  // The service's code for the last refused registration ("UsernameNotAvailable": the name is
  // another account's), empty after a success.
  std::string lastErrorCode;
  static constexpr const char* kNameTaken = "UsernameNotAvailable";

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  // Returns at once; exactly one of the callbacks runs later (onFailure only if given). On success
  // the new credentials are already stored (StoredCredentials), since the account's earlier device
  // key no longer opens it.
  void RegisterAccount(std::function<void()> onSuccess, std::function<void(const std::string&)> onFailure);

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // answers after OnDestroy leave it alone
};

}  // namespace game

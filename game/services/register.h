// Creates the player's account from the game-services identity: the display name as user name,
// the player ID as password, and an e-mail address made of the two.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "platform/accounts/account_service.h"

namespace game {

class Register : public engine::Component {
 public:
  static inline Register* Instance = nullptr;

  platform::RegisterUserRequest registerUserRequest;  // reused by every registration

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  // Returns at once; exactly one of the callbacks runs later (onFailure only if given).
  void RegisterAccount(std::function<void()> onSuccess, std::function<void(const std::string&)> onFailure);
};

}  // namespace game

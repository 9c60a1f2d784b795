// Forgets the signed-in account name and the stored credentials, and goes back to the login scene.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "game/session/variable_assets.h"

namespace game {

class Logout : public engine::Component {
 public:
  std::shared_ptr<StringSO> Username;  // the signed-in account name, shared with its other holders

  void LogoutAccount();
};

}  // namespace game

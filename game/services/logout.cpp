#include "game/services/logout.h"

#include "engine/core/engine.h"

namespace game {

void Logout::LogoutAccount() {
  if (Username) Username->Value = "";
  if (auto* engine = engine::Engine::Current())
    engine->scenes().LoadScene("Login", engine::LoadSceneMode::Single);
}

}  // namespace game

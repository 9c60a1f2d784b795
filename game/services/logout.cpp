#include "game/services/logout.h"

#include "engine/core/engine.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/stored_credentials.h"

namespace game {

void Logout::LogoutAccount() {
  if (Username) Username->Value = "";
  StoredCredentials::Clear();  // a logged-out player's device key is kept nowhere
  LeaderboardHandler::SignOut();
  if (auto* engine = engine::Engine::Current())
    engine->scenes().LoadScene("Login", engine::LoadSceneMode::Single);
}

}  // namespace game

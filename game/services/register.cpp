#include "game/services/register.h"

#include "game/services/leaderboard_handler.h"
#include "game/services/login.h"

namespace game {

void Register::RegisterAccount(std::function<void()> onSuccess,
                               std::function<void(const std::string&)> onFailure) {
  registerUserRequest.username = LeaderboardHandler::PlayGamesUsername;
  registerUserRequest.password = LeaderboardHandler::PlayGamesId;
  registerUserRequest.email =
      LeaderboardHandler::PlayGamesUsername + "@" + LeaderboardHandler::PlayGamesId + ".com";
  auto service = platform::GetAccountService();
  if (!service) return FailLater(std::move(onFailure));
  service->RegisterUser(
      registerUserRequest,
      [onSuccess = std::move(onSuccess)](const platform::RegisterUserResult&) {
        if (onSuccess) onSuccess();
      },
      [onFailure = std::move(onFailure)](const platform::AccountError& error) {
        if (onFailure) onFailure(error.errorMessage);
      });
}

}  // namespace game

/*
 * Trades the sign-in's identity token and a freshly made device key for an account. The token is
 * read at the moment of the call, so the sign-in has to come first. The answer stores the
 * credentials and the session ticket before onSuccess runs, so that callback can log in with them
 * at once.
 */
#include "game/services/register.h"

#include "base/secret_text.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/login.h"
#include "game/services/stored_credentials.h"

namespace game {

void Register::RegisterAccount(std::function<void()> onSuccess,
                               std::function<void(const std::string&)> onFailure) {
  auto service = platform::GetAccountService();
  if (!service) return FailLater(std::move(onFailure));
  // 256 random bits: the account's credential from now on, checked by the server's fast keyed digest.
  platform::LoginWithGameServicesRequest request{LeaderboardHandler::PlayGamesToken, base::RandomHex(32)};
  service->LoginWithGameServices(
      request,
      [this, alive = std::weak_ptr<bool>(alive_), deviceKey = request.deviceKey,
       onSuccess = std::move(onSuccess)](const platform::GameServicesLoginResult& result) {
        // Saved before the alive check: the account now opens with this key, so it must be kept
        // even when the component is gone.
        StoredCredentials::Save(result.username, deviceKey);
        Login::SessionTicket = result.sessionTicket;
        // The two fields below belong to the component, so they are written only while alive_
        // still exists.
        if (!alive.expired()) {
          registerUserRequest = {result.username, deviceKey, ""};
          lastErrorCode.clear();
        }
        if (onSuccess) onSuccess();
      },
      [this, alive = std::weak_ptr<bool>(alive_),
       onFailure = std::move(onFailure)](const platform::AccountError& error) {
        if (!alive.expired()) lastErrorCode = error.error;
        if (onFailure) onFailure(error.errorMessage);
      });
}

}  // namespace game

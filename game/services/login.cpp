/*
 * Turns a user name and password into a session ticket. Awake hands the title ID to the account
 * service, LoginAccount sends the request, and the answer fills SessionTicket before the caller's
 * callback runs. With no service, the failure goes through FailLater.
 */
#include "game/services/login.h"

#include "engine/core/task.h"

namespace game {

// Posting keeps the callback from running inside the caller's own call; an empty callback is
// dropped before anything is queued.
void FailLater(std::function<void(const std::string&)> onFailure) {
  if (!onFailure) return;
  if (auto queue = engine::MainThread())
    queue->Post([onFailure = std::move(onFailure)] { onFailure("The account service is not available."); });
}

void Login::Awake() {
  Instance = this;
  if (auto service = platform::GetAccountService()) service->SetTitleId(TitleId);
}

void Login::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void Login::LoginAccount(const std::string& username, const std::string& password,
                         std::function<void(const std::string&)> onSuccess,
                         std::function<void(const std::string&)> onFailure) {
  loginRequest = std::make_shared<platform::LoginWithUsernameRequest>(
      platform::LoginWithUsernameRequest{username, password});
  auto service = platform::GetAccountService();
  if (!service) return FailLater(std::move(onFailure));
  service->LoginWithUsername(
      *loginRequest,
      [request = loginRequest, onSuccess = std::move(onSuccess)](const platform::LoginResult& result) {
        // SessionTicket is static and the lambda holds no this, so an answer that comes after the
        // component is destroyed touches none of its members.
        SessionTicket = result.sessionTicket;
        if (onSuccess) onSuccess(request->username);
      },
      [onFailure = std::move(onFailure)](const platform::AccountError& error) {
        if (onFailure) onFailure(error.errorMessage);
      });
}

}  // namespace game

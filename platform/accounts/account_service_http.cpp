/*
 * Sends each account request as a JSON POST and sorts the answer into success or error. The title
 * id is copied into the body when a request is made, so SetTitleId has to come first. An answer
 * counts as a success only when the response is ok and the expected fields are there with the
 * right types. The shared service pointer that the game's components fetch is also kept here,
 * behind a mutex.
 */
#include "platform/accounts/account_service_http.h"

#include <mutex>

namespace platform {
namespace {

// Guards `current` alone; requests made through the service run outside this lock.
std::mutex serviceMutex;
std::shared_ptr<AccountService> current;

AccountError ToError(const HttpJsonResponse& r) {
  return AccountError{r.errorCode, r.errorMessage};
}

// A 200 whose fields are missing is as unusable as an error, and is reported as one.
bool ReadField(const nlohmann::json& body, const char* name, std::string& out) {
  auto it = body.find(name);
  // The type is checked first because get<std::string>() throws on a number or null. A body that
  // is not an object also ends here, since find() then gives end(). `out` is untouched on failure.
  if (it == body.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}
const AccountError kMalformed{"MalformedResponse", "The account service's answer could not be read."};

}  // namespace

// Returns a shared copy, so a caller keeps its service alive even if another is set meanwhile.
// Null until one has been set.
std::shared_ptr<AccountService> GetAccountService() {
  std::lock_guard lock(serviceMutex);
  return current;
}
void SetAccountService(std::shared_ptr<AccountService> service) {
  std::lock_guard lock(serviceMutex);
  // If this drops the last reference, the former service is destroyed while the lock is held, so
  // its destructor must not call GetAccountService or SetAccountService.
  current = std::move(service);
}

HttpAccountService::HttpAccountService(std::string baseUrl, int timeoutMs, std::string caFile)
    : client_(std::make_unique<HttpJsonClient>(std::move(baseUrl), timeoutMs, std::move(caFile))) {}

void HttpAccountService::LoginWithUsername(const LoginWithUsernameRequest& request,
                                           std::function<void(const LoginResult&)> onSuccess,
                                           std::function<void(const AccountError&)> onError) {
  nlohmann::json body = {
      {"titleId", titleId_}, {"username", request.username}, {"password", request.password}};
  client_->Send("POST", "/v1/accounts/login", std::move(body), "",
                [onSuccess = std::move(onSuccess), onError = std::move(onError)](const HttpJsonResponse& r) {
                  LoginResult result;
                  // r.ok is tested first, so fields are read only from a successful response. An
                  // answer with a playerId but no sessionTicket goes to the error branch, and the
                  // half-filled result is dropped.
                  if (r.ok && ReadField(r.body, "playerId", result.playerId) &&
                      ReadField(r.body, "sessionTicket", result.sessionTicket)) {
                    if (onSuccess) onSuccess(result);
                  } else if (onError) {
                    // With r.ok true the request itself succeeded and the response has no error to
                    // pass on, so the fixed one is used.
                    onError(r.ok ? kMalformed : ToError(r));
                  }
                });
}

void HttpAccountService::RegisterUser(const RegisterUserRequest& request,
                                      std::function<void(const RegisterUserResult&)> onSuccess,
                                      std::function<void(const AccountError&)> onError) {
  nlohmann::json body = {{"titleId", titleId_},
                         {"username", request.username},
                         {"password", request.password},
                         {"email", request.email}};
  client_->Send("POST", "/v1/accounts/register", std::move(body), "",
                [onSuccess = std::move(onSuccess), onError = std::move(onError)](const HttpJsonResponse& r) {
                  RegisterUserResult result;
                  // The user name is taken from the answer, not from the request, so callers
                  // should use the one in the result.
                  if (r.ok && ReadField(r.body, "playerId", result.playerId) &&
                      ReadField(r.body, "username", result.username)) {
                    if (onSuccess) onSuccess(result);
                  } else if (onError) {
                    onError(r.ok ? kMalformed : ToError(r));
                  }
                });
}

void HttpAccountService::LoginWithGameServices(const LoginWithGameServicesRequest& request,
                                               std::function<void(const GameServicesLoginResult&)> onSuccess,
                                               std::function<void(const AccountError&)> onError) {
  nlohmann::json body = {
      {"titleId", titleId_}, {"identityToken", request.identityToken}, {"deviceKey", request.deviceKey}};
  client_->Send("POST", "/v1/accounts/login-with-gameservices", std::move(body), "",
                [onSuccess = std::move(onSuccess), onError = std::move(onError)](const HttpJsonResponse& r) {
                  GameServicesLoginResult result;
                  // A missing or non-boolean `created` fails the whole login instead of counting
                  // as false, so a caller can rely on the flag.
                  auto created = r.body.find("created");
                  if (r.ok && ReadField(r.body, "playerId", result.playerId) &&
                      ReadField(r.body, "username", result.username) &&
                      ReadField(r.body, "sessionTicket", result.sessionTicket) && created != r.body.end() &&
                      created->is_boolean()) {
                    result.created = created->get<bool>();
                    if (onSuccess) onSuccess(result);
                  } else if (onError) {
                    onError(r.ok ? kMalformed : ToError(r));
                  }
                });
}

}  // namespace platform

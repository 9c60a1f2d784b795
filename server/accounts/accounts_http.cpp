#include "server/accounts/accounts_http.h"

#include <httplib.h>

#include "server/accounts/account_service.h"
#include "server/accounts/account_validation.h"
#include "server/http/http_json.h"

namespace server {
namespace {

Status CheckTitle(const std::string& given, const std::string& expected) {
  if (given != expected)
    return Status::Error(StatusCode::InvalidArgument, "InvalidTitleId",
                         "This server does not serve that title.");
  return Status::Ok();
}

// Runs the checks in order and stops at the first that fails.
template <class... Checks>
Status FirstError(Checks&&... checks) {
  Status result;
  ((result.ok() ? (void)(result = checks()) : (void)0), ...);
  return result;
}

}  // namespace

void AddAccountRoutes(httplib::Server& http, AccountService& service, HttpMetrics& metrics,
                      const std::string& titleId) {
  http.Post("/v1/accounts/register",
            Timed(metrics, "/v1/accounts/register",
                  [&service, titleId](const httplib::Request& req, httplib::Response& res) {
                    auto body = ParseJsonObject(req);
                    if (!body.ok()) return SendError(res, body.status());
                    std::string title, username, password, email;
                    Status s = FirstError([&] { return ReadString(body.value(), "titleId", title); },
                                          [&] { return ReadString(body.value(), "username", username); },
                                          [&] { return ReadString(body.value(), "password", password); },
                                          [&] { return ReadString(body.value(), "email", email); },
                                          [&] { return CheckTitle(title, titleId); },
                                          [&] { return ValidateUsername(username); },
                                          [&] { return ValidatePassword(password); },
                                          [&] { return ValidateEmail(email); });
                    if (!s.ok()) return SendError(res, s);
                    auto result = service.Register(title, username, password, email);
                    if (!result.ok()) return SendError(res, result.status());
                    SendJson(res, 200, {{"playerId", result->playerId}, {"username", result->username}});
                  }));

  http.Post(
      "/v1/accounts/login",
      Timed(metrics, "/v1/accounts/login",
            [&service, titleId](const httplib::Request& req, httplib::Response& res) {
              auto body = ParseJsonObject(req);
              if (!body.ok()) return SendError(res, body.status());
              std::string title, username, password;
              Status s = FirstError([&] { return ReadString(body.value(), "titleId", title); },
                                    [&] { return ReadString(body.value(), "username", username); },
                                    [&] { return ReadString(body.value(), "password", password); },
                                    [&] { return CheckTitle(title, titleId); },
                                    [&] { return ValidateUsername(username); },
                                    [&] { return ValidatePassword(password); });
              if (!s.ok()) return SendError(res, s);
              auto result = service.Login(title, username, password, req.remote_addr);
              if (!result.ok()) return SendError(res, result.status());
              SendJson(res, 200, {{"playerId", result->playerId}, {"sessionTicket", result->sessionTicket}});
            }));

  http.Post("/v1/gameservices/signin",
            Timed(metrics, "/v1/gameservices/signin",
                  [&service](const httplib::Request& req, httplib::Response& res) {
                    auto body = ParseJsonObject(req);
                    if (!body.ok()) return SendError(res, body.status());
                    std::string deviceKey, displayName;
                    Status s =
                        FirstError([&] { return ReadString(body.value(), "deviceKey", deviceKey); },
                                   [&] { return ReadString(body.value(), "displayName", displayName); },
                                   [&] { return ValidateDeviceKey(deviceKey); },
                                   [&] { return ValidateDisplayName(displayName); });
                    if (!s.ok()) return SendError(res, s);
                    auto result = service.SignIn(deviceKey, displayName);
                    if (!result.ok()) return SendError(res, result.status());
                    SendJson(res, 200,
                             {{"playerId", result->playerId},
                              {"displayName", result->displayName},
                              {"token", result->token},
                              {"identityToken", result->identityToken}});
                  }));

  http.Post(
      "/v1/accounts/login-with-gameservices",
      Timed(metrics, "/v1/accounts/login-with-gameservices",
            [&service, titleId](const httplib::Request& req, httplib::Response& res) {
              auto body = ParseJsonObject(req);
              if (!body.ok()) return SendError(res, body.status());
              std::string title, identityToken, deviceKey;
              Status s = FirstError([&] { return ReadString(body.value(), "titleId", title); },
                                    [&] { return ReadString(body.value(), "identityToken", identityToken); },
                                    [&] { return ReadString(body.value(), "deviceKey", deviceKey); },
                                    [&] { return CheckTitle(title, titleId); },
                                    [&] { return ValidateAccountDeviceKey(deviceKey); });
              if (!s.ok()) return SendError(res, s);
              auto result = service.LoginWithGameServices(title, identityToken, deviceKey, req.remote_addr);
              if (!result.ok()) return SendError(res, result.status());
              SendJson(res, 200,
                       {{"playerId", result->playerId},
                        {"username", result->username},
                        {"sessionTicket", result->sessionTicket},
                        {"created", result->created}});
            }));
}

}  // namespace server

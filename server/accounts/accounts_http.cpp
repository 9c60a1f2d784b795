/*
 * Connects five POST routes to AccountService: a handler parses the JSON body, if its route takes
 * one, runs the checks in order, calls the service and turns the result into JSON. Register and
 * the two logins hand their responder to the service inside a callback, since the answer may come
 * later from a hash worker thread. Sign-in and logout get their result directly and answer before
 * the handler returns. A request that fails a check is answered at once and never reaches the
 * service.
 */
#include "server/accounts/accounts_http.h"

#include "server/accounts/account_service.h"
#include "server/accounts/account_validation.h"
#include "server/http/http_json.h"
#include "server/http/http_router.h"

namespace server {
namespace {

// An exact, case-sensitive comparison.
base::Status CheckTitle(const std::string& given, const std::string& expected) {
  if (given != expected)
    return base::Status::Error(base::StatusCode::InvalidArgument, "InvalidTitleId",
                               "This server does not serve that title.");
  return base::Status::Ok();
}

// Runs the checks in order and stops at the first that fails.
template <class... Checks>
base::Status FirstError(Checks&&... checks) {
  // Relies on a default Status being ok. The comma fold runs left to right, and once result holds
  // an error the remaining checks are not called, so a later check may depend on what an earlier
  // one read.
  base::Status result;
  ((result.ok() ? (void)(result = checks()) : (void)0), ...);
  return result;
}

// Answers with the result's fields, or with its error.
template <class Result, class Fields>
auto Answer(HttpRespond respond, Fields fields) {
  // The closure owns the responder, because the handler may have returned by the time the service
  // calls back. It may run on a hash worker thread, so fields should use nothing but the result it
  // is given.
  return [respond = std::move(respond), fields](base::StatusOr<Result> result) {
    // Must return here: value() is there only for a successful result.
    if (!result.ok()) return respond(ErrorResponse(result.status()));
    HttpResponse res;
    SendJson(res, 200, fields(result.value()));
    respond(std::move(res));
  };
}

}  // namespace

// The handlers keep a reference to the service, which must therefore outlive them, but their own
// copy of titleId. Each path is written twice, for the router and for Timed, so change both
// together.
void AddAccountRoutes(HttpRouter& router, AccountService& service, HttpMetrics& metrics,
                      const std::string& titleId) {
  router.Add(
      "POST", "/v1/accounts/register",
      Timed(metrics, "/v1/accounts/register",
            [&service, titleId](const HttpRequest& req, HttpRespond respond) {
              auto body = ParseJsonObject(req);
              if (!body.ok()) return respond(ErrorResponse(body.status()));
              std::string title, username, password, email;
              // The lambdas share the strings by reference: the reads fill them, then the rules
              // test them. All reads come first, so a field that cannot be read is reported before
              // a badly formed one, and a wrong title before a bad user name.
              base::Status s = FirstError(
                  [&] { return ReadString(body.value(), "titleId", title); },
                  [&] { return ReadString(body.value(), "username", username); },
                  [&] { return ReadString(body.value(), "password", password); },
                  [&] { return ReadString(body.value(), "email", email); },
                  [&] { return CheckTitle(title, titleId); }, [&] { return ValidateUsername(username); },
                  [&] { return ValidatePassword(password); }, [&] { return ValidateEmail(email); });
              if (!s.ok()) return respond(ErrorResponse(s));
              // The responder is moved away here, so nothing after this call may answer the
              // request. The strings go by value, as the locals end with the handler while the
              // hash may still be running.
              service.Register(title, username, password, email,
                               Answer<RegisterResult>(std::move(respond), [](const RegisterResult& r) {
                                 return nlohmann::json{{"playerId", r.playerId}, {"username", r.username}};
                               }));
            }));

  router.Add(
      "POST", "/v1/accounts/login",
      Timed(metrics, "/v1/accounts/login", [&service, titleId](const HttpRequest& req, HttpRespond respond) {
        auto body = ParseJsonObject(req);
        if (!body.ok()) return respond(ErrorResponse(body.status()));
        std::string title, username, password;
        // Applies the registration rules to logins too, so a two-character user name, which could
        // not have been registered, is refused without costing a hash or a throttle entry.
        base::Status s =
            FirstError([&] { return ReadString(body.value(), "titleId", title); },
                       [&] { return ReadString(body.value(), "username", username); },
                       [&] { return ReadString(body.value(), "password", password); },
                       [&] { return CheckTitle(title, titleId); }, [&] { return ValidateUsername(username); },
                       [&] { return ValidatePassword(password); });
        if (!s.ok()) return respond(ErrorResponse(s));
        // The address goes along because failed logins are throttled by it as well as by name.
        service.Login(title, username, password, req.remoteAddress,
                      Answer<LoginResult>(std::move(respond), [](const LoginResult& r) {
                        return nlohmann::json{{"playerId", r.playerId}, {"sessionTicket", r.sessionTicket}};
                      }));
      }));

  // Sync fits here because SignIn returns its result instead of taking a callback. Unlike the
  // account routes that take a body, this one reads no titleId.
  router.Add(
      "POST", "/v1/gameservices/signin",
      Timed(metrics, "/v1/gameservices/signin", Sync([&service](const HttpRequest& req, HttpResponse& res) {
              auto body = ParseJsonObject(req);
              if (!body.ok()) return SendError(res, body.status());
              std::string deviceKey, displayName;
              base::Status s =
                  FirstError([&] { return ReadString(body.value(), "deviceKey", deviceKey); },
                             [&] { return ReadString(body.value(), "displayName", displayName); },
                             [&] { return ValidateDeviceKey(deviceKey); },
                             [&] { return ValidateDisplayName(displayName); });
              if (!s.ok()) return SendError(res, s);
              auto result = service.SignIn(deviceKey, displayName);
              if (!result.ok()) return SendError(res, result.status());
              // The two tokens are not interchangeable: token is the session for score posts,
              // while identityToken is what the login-with-gameservices route takes.
              SendJson(res, 200,
                       {{"playerId", result->playerId},
                        {"displayName", result->displayName},
                        {"token", result->token},
                        {"identityToken", result->identityToken}});
            })));

  router.Add(
      "POST", "/v1/accounts/login-with-gameservices",
      Timed(metrics, "/v1/accounts/login-with-gameservices",
            [&service, titleId](const HttpRequest& req, HttpRespond respond) {
              auto body = ParseJsonObject(req);
              if (!body.ok()) return respond(ErrorResponse(body.status()));
              std::string title, identityToken, deviceKey;
              // The identity token is only read as a string here; whether it opens an account is
              // for the service to decide. The device key must be the account's 64 hex digits, so
              // a 16-byte key that passes at sign-in is refused here.
              base::Status s =
                  FirstError([&] { return ReadString(body.value(), "titleId", title); },
                             [&] { return ReadString(body.value(), "identityToken", identityToken); },
                             [&] { return ReadString(body.value(), "deviceKey", deviceKey); },
                             [&] { return CheckTitle(title, titleId); },
                             [&] { return ValidateAccountDeviceKey(deviceKey); });
              if (!s.ok()) return respond(ErrorResponse(s));
              // May answer at once or from a hash worker, depending on whether an older account's
              // password has to be checked.
              service.LoginWithGameServices(
                  title, identityToken, deviceKey, req.remoteAddress,
                  Answer<GameServicesLoginResult>(std::move(respond), [](const GameServicesLoginResult& r) {
                    return nlohmann::json{{"playerId", r.playerId},
                                          {"username", r.username},
                                          {"sessionTicket", r.sessionTicket},
                                          {"created", r.created}};
                  }));
            }));

  router.Add(
      "POST", "/v1/sessions/logout",
      Timed(metrics, "/v1/sessions/logout", Sync([&service](const HttpRequest& req, HttpResponse& res) {
              // The session to end comes from the request's bearer token, so no body is parsed.
              // Logging out twice with one token gives an error the second time, as the session
              // has already ended.
              if (base::Status s = service.Logout(BearerToken(req)); !s.ok()) return SendError(res, s);
              SendJson(res, 200, nlohmann::json::object());
            })));
}

}  // namespace server

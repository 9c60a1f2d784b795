// The account and game-services sign-in routes: parse and validate the request, call the
// service, answer with the API's status codes.
#pragma once

#include <string>

namespace server {

class AccountService;
class HttpMetrics;
class HttpRouter;

void AddAccountRoutes(HttpRouter& router, AccountService& service, HttpMetrics& metrics,
                      const std::string& titleId);

}  // namespace server

// The account and game-services sign-in routes: parse and validate the request, call the
// service, answer with the API's status codes.
#pragma once

#include <string>

namespace httplib {
class Server;
}

namespace server {

class AccountService;
class HttpMetrics;

void AddAccountRoutes(httplib::Server& http, AccountService& service, HttpMetrics& metrics,
                      const std::string& titleId);

}  // namespace server

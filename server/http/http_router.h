// Routes by method and path pattern. A pattern's segments are literal or "{name}", which matches
// any one non-empty segment, so "/v1/leaderboards/{leaderboardId}" matches "/v1/leaderboards/w".
#pragma once

#include <string>
#include <vector>

#include "server/http/http_request.h"

namespace server {

class HttpRouter {
 public:
  void Add(std::string method, const std::string& pattern, HttpHandler handler);

  // The handler of the route that matches, with the values of its {name} segments in `params`;
  // nullptr when none does.
  const HttpHandler* Find(const std::string& method, const std::vector<std::string>& segments,
                          std::vector<std::string>& params) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;  // "{...}" for a parameter
    HttpHandler handler;
  };
  std::vector<Route> routes_;
};

}  // namespace server

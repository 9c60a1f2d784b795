// One HTTP request as the routes see it, and the answer they give, with no transport types in
// them. The transport fills a request from what it parsed and writes the answer back.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct HttpRequest {
  std::string method;                        // "GET", "POST", ...; a HEAD request is served by the GET route
  std::string target;                        // as sent: path and query
  std::string path;                          // the target's path, percent-decoded segment by segment
  std::map<std::string, std::string> query;  // decoded; the first of a repeated key wins
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;
  std::string remoteAddress;            // the peer's IP address, without the port
  std::vector<std::string> pathParams;  // the values of the route's {name} segments, in order

  // The first header of that name (names compare without regard to case), or "".
  std::string Header(std::string_view name) const;
  bool HasParam(const std::string& key) const { return query.count(key) != 0; }
  std::string Param(const std::string& key) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type and Content-Length

  void SetHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
  }
};

// Sends the answer to a request. Call it exactly once, from any thread; the transport drops an
// answer whose connection has gone meanwhile.
using HttpRespond = std::function<void(HttpResponse)>;
// A route's handler. It may answer before it returns or later, from another thread, such as a
// password hash worker: the connection waits without holding an I/O thread.
using HttpHandler = std::function<void(const HttpRequest&, HttpRespond)>;

// Adapts a handler that answers before it returns.
HttpHandler Sync(std::function<void(const HttpRequest&, HttpResponse&)> handler);

// Splits a request target into its decoded path and query. False for a target that is not a path
// (such as "*" or an absolute URL) or that has a bad percent escape.
bool ParseTarget(std::string_view target, std::string& path, std::vector<std::string>& segments,
                 std::map<std::string, std::string>& query);

}  // namespace server

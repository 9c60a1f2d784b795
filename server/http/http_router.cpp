/*
 * Matches a request's method and decoded segments against the patterns in the order they were
 * added, and the first full match wins. Add splits a pattern once, so Find only compares segment
 * by segment.
 */
#include "server/http/http_router.h"

namespace server {
namespace {

// The size check also keeps front() and back() off an empty segment.
bool IsParameter(const std::string& segment) {
  return segment.size() >= 2 && segment.front() == '{' && segment.back() == '}';
}

std::vector<std::string> SplitPattern(const std::string& pattern) {
  std::vector<std::string> segments;
  for (size_t start = 1; start < pattern.size();) {
    size_t end = pattern.find('/', start);
    if (end == std::string::npos) end = pattern.size();
    segments.push_back(pattern.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

}  // namespace

void HttpRouter::Add(std::string method, const std::string& pattern, HttpHandler handler) {
  routes_.push_back(Route{std::move(method), SplitPattern(pattern), std::move(handler)});
}

// The pointer refers into routes_, so a later Add may invalidate it. A known path with another
// method gives nullptr, just like an unknown path.
const HttpHandler* HttpRouter::Find(const std::string& method, const std::vector<std::string>& segments,
                                    std::vector<std::string>& params) const {
  for (const Route& route : routes_) {
    if (route.method != method || route.segments.size() != segments.size()) continue;
    // An earlier route may have stored values before it failed to match, so each candidate starts
    // with an empty list.
    params.clear();
    bool match = true;
    for (size_t i = 0; i < segments.size() && match; ++i) {
      if (IsParameter(route.segments[i]))
        match = !segments[i].empty() && (params.push_back(segments[i]), true);
      else
        match = route.segments[i] == segments[i];
    }
    if (match) return &route.handler;
  }
  params.clear();
  return nullptr;
}

}  // namespace server

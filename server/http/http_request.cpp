/*
 * Turns a raw request target into the decoded path, segments and query that routing and handlers
 * use, and gives handlers lookups that do not fail on a missing name. ParseTarget cuts the target
 * at its separators first and decodes each piece afterwards, so an escaped separator remains data.
 * Sync bridges handlers that fill in a response to the callback form the router stores.
 */
#include "server/http/http_request.h"

#include <cctype>

namespace server {
namespace {

// The size check comes first because the loop indexes both views by a's length. The casts matter
// since tolower is undefined for negative char values, which bytes above 127 can be.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Returns -1 for a character that is no hex digit, since 0 is a valid digit value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes `text`; in a query, '+' is a space. False for a '%' not followed by two hex digits.
bool Decode(std::string_view text, bool plusIsSpace, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // A missing digit counts as a bad one, so "a%2" fails without reading past the end. "%41"
      // gives 4 * 16 + 1 = 65, the letter A.
      int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return true;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoringCase(key, name)) return value;
  return {};
}

// Returns "" both for a missing key and for a key with an empty value; HasParam tells them apart.
std::string HttpRequest::Param(const std::string& key) const {
  auto it = query.find(key);
  return it == query.end() ? std::string() : it->second;
}

// The response is sent only after the handler returns. If it throws, nothing has been sent yet,
// and HttpServer::Handle can still answer with an error.
HttpHandler Sync(std::function<void(const HttpRequest&, HttpResponse&)> handler) {
  return [handler = std::move(handler)](const HttpRequest& request, HttpRespond respond) {
    HttpResponse response;
    handler(request, response);
    respond(std::move(response));
  };
}

// When this returns false, the outputs may hold the pieces decoded so far and must not be used.
bool ParseTarget(std::string_view target, std::string& path, std::vector<std::string>& segments,
                 std::map<std::string, std::string>& query) {
  if (target.empty() || target.front() != '/') return false;
  size_t mark = target.find('?');
  std::string_view rawPath = target.substr(0, mark);
  std::string_view rawQuery = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  if (size_t hash = rawQuery.find('#'); hash != std::string_view::npos) rawQuery = rawQuery.substr(0, hash);

  // Segments are split before decoding, so an escaped '/' stays inside its segment.
  path.clear();
  segments.clear();
  std::string decoded;
  // The bound is inclusive so that a trailing slash yields an empty last segment: "/a/" gives "a"
  // and "", and so differs from "/a".
  for (size_t start = 1; start <= rawPath.size();) {
    size_t end = rawPath.find('/', start);
    if (end == std::string_view::npos) end = rawPath.size();
    if (!Decode(rawPath.substr(start, end - start), false, decoded)) return false;
    path += '/';
    path += decoded;
    segments.push_back(decoded);
    start = end + 1;
  }
  if (path.empty()) path.push_back('/');
  // The loop gives "/" one empty segment. Dropping it lets the root match the pattern "/", which
  // splits into no segments.
  if (rawPath == "/") segments.clear();

  query.clear();
  for (size_t start = 0; start < rawQuery.size();) {
    size_t end = rawQuery.find('&', start);
    if (end == std::string_view::npos) end = rawQuery.size();
    std::string_view pair = rawQuery.substr(start, end - start);
    // Advances before the empty check, so "a=1&&b=2" skips the gap instead of looping on it.
    start = end + 1;
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string key, value;
    if (!Decode(pair.substr(0, eq), true, key)) return false;
    // A pair without '=' is kept with an empty value, so "flag" still satisfies HasParam.
    if (eq != std::string_view::npos && !Decode(pair.substr(eq + 1), true, value)) return false;
    query.emplace(std::move(key), std::move(value));
  }
  return true;
}

}  // namespace server

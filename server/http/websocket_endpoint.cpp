/*
 * Recognises an HTTP request that asks to become a WebSocket connection, from its method and its
 * Connection and Upgrade headers.
 */
#include "server/http/websocket_endpoint.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace server {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// "Connection" is a list ("keep-alive, Upgrade"); one of its tokens must be "upgrade".
bool ListHasToken(const std::string& list, const std::string& token) {
  size_t start = 0;
  // The bound includes the end of the list; after the last item `start` becomes size + 1 and the
  // loop stops. An empty list yields one empty item, which does not match "upgrade".
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (Lower(item) == token) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool IsWebSocketUpgrade(const HttpRequest& request) {
  return request.method == "GET" && ListHasToken(request.Header("Connection"), "upgrade") &&
         Lower(request.Header("Upgrade")) == "websocket";
}

}  // namespace server

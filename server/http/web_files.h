// The browser game's files under /play/, from a folder on disk (`--web-root`): each with its type,
// the gzip copy beside it (FILE.gz) to a browser that takes gzip, a validator for the browser's
// cache and the content-security policy the page runs under. Only regular files inside the folder
// are served; a name that starts with a dot, a path that climbs out or a link that leads out is
// not found.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/http_request.h"

namespace server {

class WebFiles {
 public:
  explicit WebFiles(std::filesystem::path root);

  // True for "/play" and every path under "/play/".
  static bool Takes(std::string_view path);
  // Answers a GET or HEAD of a path that Takes. `segments` are the request path's decoded
  // segments ("play", then the file's).
  HttpResponse Serve(const HttpRequest& request, const std::vector<std::string>& segments) const;

  // The page's policy: its own scripts and WebAssembly, the room service and the account service
  // on the same origin, nothing from elsewhere.
  static const char* ContentSecurityPolicy();
  static std::string ContentTypeOf(const std::filesystem::path& file);

 private:
  std::filesystem::path root_;  // canonical
};

}  // namespace server

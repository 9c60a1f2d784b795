// The HTTP service's command-line flags of sortsmash-server. Parsing takes the flags it knows and
// hands the rest back, so that the room service can read its own flags from the same command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "server/http/http_server.h"

namespace server {

struct HttpFlagsResult {
  HttpServerOptions options;
  std::vector<std::string> rest;  // arguments that are not the HTTP service's
  std::string error;              // empty when the flags were fine
  bool help = false;
};

HttpFlagsResult ParseHttpServerFlags(const std::vector<std::string>& args);
std::string HttpServerFlagsHelp();  // lines for --help, with the defaults
// Each flag's name without "--" and its value in `options`, as the flag would take it.
std::vector<std::pair<std::string, std::string>> HttpServerSettings(const HttpServerOptions& options);

}  // namespace server

#include "server/accounts/http_server_options.h"

#include <algorithm>
#include <charconv>

namespace server {
namespace {
bool ParsePort(const std::string& text, int& port) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  return ec == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}
}  // namespace

HttpFlagsResult ParseHttpServerFlags(const std::vector<std::string>& args) {
  HttpFlagsResult result;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg, value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (name == "--help" || name == "-h") {
      result.help = true;
      result.rest.push_back(arg);  // the other services print their part too
      continue;
    }
    if (name != "--http-port" && name != "--db" && name != "--title-id" && name != "--http-host" &&
        name != "--signin-key-file") {
      result.rest.push_back(arg);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        result.error = name + " needs a value";
        return result;
      }
      value = args[++i];
    }
    if (name == "--http-port") {
      if (!ParsePort(value, result.options.port)) {
        result.error = "--http-port must be a port number from 0 to 65535, not \"" + value + "\"";
        return result;
      }
    } else if (name == "--db") {
      if (value.empty()) {
        result.error = "--db needs a file path or a postgresql:// address";
        return result;
      }
      result.options.dbPath = value;
    } else if (name == "--title-id") {
      if (value.empty()) {
        result.error = "--title-id must not be empty";
        return result;
      }
      result.options.titleId = value;
    } else if (name == "--signin-key-file") {
      if (value.empty()) {
        result.error = "--signin-key-file needs a file path";
        return result;
      }
      result.options.signInKeyFile = value;
    } else {
      result.options.host = value;
    }
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> HttpServerSettings(const HttpServerOptions& options) {
  return {{"http-port", std::to_string(options.port)},
          {"http-host", options.host},
          {"db", options.dbPath},
          {"title-id", options.titleId}};
}

std::string HttpServerFlagsHelp() {
  HttpServerOptions defaults;
  struct Line {
    const char* flag;
    const char* meaning;
    std::string byDefault;
  };
  const Line lines[] = {
      {"--http-port PORT", "TCP port of the account service and leaderboards (0 picks a free one)",
       std::to_string(defaults.port)},
      {"--http-host ADDRESS", "address the HTTP service listens on", defaults.host},
      {"--db PATH|URL", "SQLite database file, or postgresql://user[:password]@host[:port]/db",
       defaults.dbPath},
      {"--title-id ID", "the game's title identifier on the account service (the game's default)",
       defaults.titleId},
      {"--signin-key-file PATH",
       "64 hex digits that sign identity tokens (by default a key the database keeps)", "none"},
  };
  std::string out = "\nAccount service and leaderboards (HTTP):\n";
  for (const Line& line : lines) {
    std::string flag = line.flag;
    flag.resize(std::max<size_t>(flag.size() + 1, 29), ' ');
    out += "  " + flag + line.meaning + " (default " + line.byDefault + ")\n";
  }
  return out;
}

}  // namespace server

#include "server/accounts/http_server_options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string_view>

#include "server/http/trusted_proxies.h"

namespace server {
namespace {

bool ParseWhole(const std::string& text, long long lo, long long hi, long long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= lo && out <= hi;
}

struct Flag {
  const char* name;
  const char* value;
  const char* meaning;
  // Sets the option from the text, or returns why it cannot.
  std::function<std::string(HttpServerOptions&, const std::string&)> apply;
  // The option's value as the flag would take it.
  std::function<std::string(const HttpServerOptions&)> current;
};

// A flag whose value is a whole number from lo to hi, kept in `field`.
template <class Field>
Flag Number(const char* name, const char* meaning, long long lo, long long hi, Field field) {
  return Flag{name, "N", meaning,
              [=](HttpServerOptions& o, const std::string& v) -> std::string {
                long long n = 0;
                if (!ParseWhole(v, lo, hi, n))
                  return std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not \"" + v + "\"";
                field(o) = static_cast<std::remove_reference_t<decltype(field(o))>>(n);
                return {};
              },
              [=](const HttpServerOptions& o) { return std::to_string(static_cast<long long>(field(o))); }};
}

// A flag whose value is milliseconds, kept in a std::chrono::milliseconds `field`.
template <class Field>
Flag Millis(const char* name, const char* meaning, Field field) {
  return Flag{name, "MS", meaning,
              [=](HttpServerOptions& o, const std::string& v) -> std::string {
                long long n = 0;
                if (!ParseWhole(v, 1, 3600000, n))
                  return std::string(name) + " must be milliseconds from 1 to 3600000, not \"" + v + "\"";
                field(o) = std::chrono::milliseconds(n);
                return {};
              },
              [=](const HttpServerOptions& o) { return std::to_string(field(o).count()); }};
}

// A flag whose value is text, kept in `field`; `whenEmpty` is what an empty value lacks, or nullptr
// when it may be empty.
Flag Text(const char* name, const char* value, const char* meaning, const char* whenEmpty,
          std::string HttpServerOptions::*field) {
  return Flag{name, value, meaning,
              [=](HttpServerOptions& o, const std::string& v) -> std::string {
                if (v.empty() && whenEmpty) return std::string(name) + " " + whenEmpty;
                o.*field = v;
                return {};
              },
              [=](const HttpServerOptions& o) { return o.*field; }};
}

const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      Flag{"--http-port", "PORT", "TCP port of the account service and leaderboards (0 picks a free one)",
           [](HttpServerOptions& o, const std::string& v) -> std::string {
             long long n = 0;
             if (!ParseWhole(v, 0, 65535, n))
               return "--http-port must be a port number from 0 to 65535, not \"" + v + "\"";
             o.port = static_cast<int>(n);
             return {};
           },
           [](const HttpServerOptions& o) { return std::to_string(o.port); }},
      Text("--http-host", "ADDRESS", "address the HTTP service listens on", nullptr,
           &HttpServerOptions::host),
      Text("--db", "PATH|URL", "SQLite database file, or postgresql://user[:password]@host[:port]/db",
           "needs a file path or a postgresql:// address", &HttpServerOptions::dbPath),
      Text("--title-id", "ID", "the game's title identifier on the account service (the game's default)",
           "must not be empty", &HttpServerOptions::titleId),
      Text("--signin-key-file", "PATH",
           "64 hex digits that sign identity tokens (by default a key the database keeps)",
           "needs a file path", &HttpServerOptions::signInKeyFile),
      Text("--tls-cert", "FILE", "PEM certificate chain: with --tls-key, the HTTP service speaks only HTTPS",
           nullptr, &HttpServerOptions::tlsCertFile),
      Text("--tls-key", "FILE", "PEM private key of --tls-cert", nullptr, &HttpServerOptions::tlsKeyFile),
      Text("--web-root", "DIR", "the browser game's files (scripts/web's build-web/dist), served at /play/",
           nullptr, &HttpServerOptions::webRoot),
      Flag{"--trusted-proxies", "CIDR,...",
           "balancers whose PROXY protocol header or X-Forwarded-For/Forwarded header names the client "
           "(empty: none; everyone else's are ignored)",
           [](HttpServerOptions& o, const std::string& v) -> std::string {
             std::string error;
             if (!TrustedProxies::Parse(v, error)) return error;
             o.trustedProxies = v;
             return {};
           },
           [](const HttpServerOptions& o) { return "\"" + o.trustedProxies + "\""; }},
      Text(
          "--admin-listen", "HOST:PORT",
          "the admin door: /metrics, the status page, /healthz, the rooms (list, close, remove a player) and "
          "POST /admin/drain on a plain HTTP port of "
          "its own, with no password (empty: none)",
          nullptr, &HttpServerOptions::adminListen),
      Flag{"--public-metrics", "true|false", "whether the public port serves /metrics and the status page",
           [](HttpServerOptions& o, const std::string& v) -> std::string {
             if (v != "true" && v != "false")
               return "--public-metrics must be true or false, not \"" + v + "\"";
             o.publicMetrics = v == "true";
             return {};
           },
           [](const HttpServerOptions& o) -> std::string { return o.publicMetrics ? "true" : "false"; }},
      Flag{"--access-log", "[true|false]",
           "log every HTTP request (method, path, status, client address, time)",
           [](HttpServerOptions& o, const std::string& v) -> std::string {
             if (v != "true" && v != "false") return "--access-log must be true or false, not \"" + v + "\"";
             o.accessLog = v == "true";
             return {};
           },
           [](const HttpServerOptions& o) -> std::string { return o.accessLog ? "true" : "false"; }},
      Number(
          "--score-history-days",
          "score history (a row per post) older than this is removed in the background, the best scores "
          "kept (0: kept forever)",
          0, 36500, [](auto& o) -> auto& { return o.scoreHistoryDays; }),
      Number(
          "--http-threads", "I/O threads holding every HTTP connection (0: half the cores, 2 to 4)", 0, 64,
          [](auto& o) -> auto& { return o.httpThreads; }),
      Number(
          "--http-max-connections", "HTTP connections open at once; more are closed as they arrive", 1,
          1000000, [](auto& o) -> auto& { return o.limits.maxConnections; }),
      Number(
          "--http-max-connections-per-address", "HTTP connections open at once from one client address", 1,
          1000000, [](auto& o) -> auto& { return o.limits.maxConnectionsPerAddress; }),
      Number(
          "--tls-max-handshakes",
          "TLS handshakes under way at once; beyond it a newcomer takes the oldest's place, which is closed",
          1, 1000000, [](auto& o) -> auto& { return o.limits.maxPendingHandshakes; }),
      Number(
          "--tls-max-handshakes-per-address", "TLS handshakes under way at once from one client address", 1,
          1000000, [](auto& o) -> auto& { return o.limits.maxPendingHandshakesPerAddress; }),
      Number(
          "--http-max-header-bytes", "request line and header fields of one request, in bytes (431 beyond)",
          256, 1048576, [](auto& o) -> auto& { return o.limits.maxHeaderBytes; }),
      Number(
          "--http-max-header-fields", "header fields of one request (431 beyond)", 1, 10000,
          [](auto& o) -> auto& { return o.limits.maxHeaderFields; }),
      Millis(
          "--http-idle-timeout-ms", "a connection that sends no request for this long is closed",
          [](auto& o) -> auto& { return o.limits.idleTimeout; }),
      Millis(
          "--http-header-timeout-ms",
          "from a request's first byte to the end of its header (and the TLS handshake), at most",
          [](auto& o) -> auto& { return o.limits.headerTimeout; }),
      Millis(
          "--http-body-timeout-ms", "from the end of a request's header to the end of its body, at most",
          [](auto& o) -> auto& { return o.limits.bodyTimeout; }),
      Millis(
          "--http-write-timeout-ms", "for an answer to be taken by the client, at most",
          [](auto& o) -> auto& { return o.limits.writeTimeout; }),
  };
  return flags;
}

}  // namespace

HttpFlagsResult ParseHttpServerFlags(const std::vector<std::string>& args) {
  HttpFlagsResult result;
  result.options.adminListen = kDefaultAdminListen;  // the server app's; in-process servers have none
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
    auto flag = std::find_if(Flags().begin(), Flags().end(), [&](const Flag& f) { return name == f.name; });
    if (flag == Flags().end()) {
      result.rest.push_back(arg);
      continue;
    }
    // --access-log alone is --access-log=true.
    if (!inlineValue && name == "--access-log" && (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)) {
      value = "true";
      inlineValue = true;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        result.error = name + " needs a value";
        return result;
      }
      value = args[++i];
    }
    if (std::string why = flag->apply(result.options, value); !why.empty()) {
      result.error = why;
      return result;
    }
  }
  if (result.options.tlsCertFile.empty() != result.options.tlsKeyFile.empty())
    result.error = "--tls-cert and --tls-key go together";
  return result;
}

std::vector<std::pair<std::string, std::string>> HttpServerSettings(const HttpServerOptions& options) {
  std::vector<std::pair<std::string, std::string>> settings;
  for (const Flag& flag : Flags()) {
    std::string value = flag.current(options);
    // No key file means the key the database keeps; an empty file name is refused, so it is left out.
    if (value.empty() && std::string_view(flag.name) == "--signin-key-file") continue;
    settings.emplace_back(std::string(flag.name).substr(2), value);
  }
  return settings;
}

std::string HttpServerFlagsHelp() {
  HttpServerOptions defaults;
  std::string out = "\nAccount service and leaderboards (HTTP):\n";
  for (const Flag& flag : Flags()) {
    std::string left = std::string(flag.name) + " " + flag.value;
    left.resize(std::max<size_t>(left.size() + 1, 29), ' ');  // in line with the other services
    std::string byDefault = flag.current(defaults);
    out += "  " + left + flag.meaning + " (default " + (byDefault.empty() ? "none" : byDefault) + ")\n";
  }
  return out;
}

}  // namespace server

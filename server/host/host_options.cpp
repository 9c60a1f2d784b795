/*
 * Reads the server's own command-line flags and describes them for the settings list and the help
 * text. ParseHostFlags stores the values of its four flags in HostOptions and leaves the other
 * arguments in args, in their order, for another parser. The ranges live in ParseMs and
 * ParseSeconds and are repeated in the error messages, so the two must change together.
 */
#include "server/host/host_options.h"

#include <charconv>

namespace server {
namespace {

bool ParseMs(const std::string& text, std::chrono::milliseconds& out) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be the number: "500ms" fails because parsing stops before its end. `out`
  // is left alone on failure.
  if (ec != std::errc() || end != text.data() + text.size() || v < 100 || v > 600000) return false;
  out = std::chrono::milliseconds(v);
  return true;
}

bool ParseSeconds(const std::string& text, std::chrono::seconds& out) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Zero is allowed here, unlike in ParseMs; the upper bound is an hour.
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 3600) return false;
  out = std::chrono::seconds(v);
  return true;
}

}  // namespace

bool ParseHostFlags(std::vector<std::string>& args, HostOptions& options, std::string& error) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    // Splits at the first '=' and only in arguments that start with "--", so "--log-format=json"
    // gives a name and a value while "a=b" stays whole.
    if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    if (name != "--log-format" && name != "--stop-timeout-ms" && name != "--rooms-stall-ms" &&
        name != "--drain-timeout-s") {
      // Passes on the argument as it was written, not the split name, so an inline value stays
      // attached.
      rest.push_back(args[i]);
      continue;
    }
    // The flag, not an empty value, tells the two forms apart: "--stop-timeout-ms=" fails as an
    // empty number instead of swallowing the next argument.
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
    }
    if (name == "--drain-timeout-s") {
      if (!ParseSeconds(value, options.drainTimeout)) {
        error = name + " must be seconds from 0 to 3600, not \"" + value + "\"";
        return false;
      }
      continue;
    }
    // The last branch stands for --rooms-stall-ms. A flag added to the name test above needs its
    // own branch here, or its value would land in roomsStall.
    bool ok = name == "--log-format"        ? base::ParseLogFormat(value, options.logFormat)
              : name == "--stop-timeout-ms" ? ParseMs(value, options.stopTimeout)
                                            : ParseMs(value, options.roomsStall);
    if (!ok) {
      error = name +
              (name == "--log-format" ? " must be text or json, not \""
                                      : " must be milliseconds from 100 to 600000, not \"") +
              value + "\"";
      return false;
    }
  }
  // args changes only on success; after an error it is still complete, though options may already
  // hold values from earlier flags.
  args = std::move(rest);
  return true;
}

std::vector<std::pair<std::string, std::string>> HostSettings(const HostOptions& options) {
  return {{"log-format", options.logFormat == base::LogFormat::Json ? "json" : "text"},
          {"stop-timeout-ms", std::to_string(options.stopTimeout.count())},
          {"rooms-stall-ms", std::to_string(options.roomsStall.count())},
          {"drain-timeout-s", std::to_string(options.drainTimeout.count())}};
}

std::string HostFlagsHelp() {
  // The defaults are printed from a fresh HostOptions, so these numbers follow the struct.
  HostOptions d;
  return "\nThe server:\n"
         "  --config FILE                read settings from FILE (key = value, the flags' names); flags "
         "win\n"
         "  --print-config               print the settings in force and where each came from, then exit\n"
         "  --backup FILE                copy the SQLite database (--db) to FILE while the server runs, "
         "check the copy, then exit\n"
         "  --log-format FORMAT          text (key=value) or json, one event a line (default text)\n"
         "  --stop-timeout-ms MS         after SIGTERM, exit at once past this (default " +
         std::to_string(d.stopTimeout.count()) +
         ")\n"
         "  --rooms-stall-ms MS          /healthz fails when the room loop is stuck this long (default " +
         std::to_string(d.roomsStall.count()) +
         ")\n"
         "  --drain-timeout-s S          after SIGTERM, games in rooms may go on this long, then players are "
         "told to go (default " +
         std::to_string(d.drainTimeout.count()) +
         ")\n"
         "SIGHUP reads the --config file again and applies what can change while the server runs.\n";
}

}  // namespace server

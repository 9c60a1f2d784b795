/*
 * Defines the room service's command-line flags in one table, which the parser, the settings list
 * and the help text all walk, so a new flag needs only a new row. Parsing takes the flags it knows
 * out of the arguments, writes them into the options and leaves the rest to the caller. It does
 * not fill in defaults: the caller brings the options to start from.
 */
#include "server/rooms/rooms_server_options.h"

#include <charconv>
#include <functional>

#include "base/usable_cores.h"

namespace rooms {

namespace {

// apply returns false to refuse a value, but some rows store it first, so options are not to be
// used after a refusal. defaultText prints the field from whichever options it is given, defaults
// or current ones.
struct Flag {
  const char* name;
  const char* value;
  const char* help;
  std::function<bool(RoomServerOptions&, const std::string&)> apply;
  std::function<std::string(const RoomServerOptions&)> defaultText;
};

// Reads into a long long so that the range is tested before narrowing: 70000 for a port is
// refused, not wrapped to 4464. Empty text, trailing characters as in "80x" and overflow fail too,
// and out is then left alone. lo and hi must fit T.
template <class T>
bool ParseNumber(const std::string& text, T& out, long long lo, long long hi) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = static_cast<T>(v);
  return true;
}

template <class T>
bool ParseReal(const std::string& text, T& out, double lo, double hi) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars accepts "nan", for which both comparisons are false; the negated form therefore
  // refuses it, where v < lo || v > hi would let it in.
  if (ec != std::errc() || end != text.data() + text.size() || !(v >= lo && v <= hi)) return false;
  out = static_cast<T>(v);
  return true;
}

// Built on the first call and never changed, so pointers to its rows stay valid.
const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      {"--rooms-port", "PORT", "UDP port of the room service (the first host's; 0 picks a free one)",
       [](RoomServerOptions& o, const std::string& v) { return ParseNumber(v, o.port, 0, 65535); },
       [](const RoomServerOptions& o) { return std::to_string(o.port); }},
      {"--rooms-bind", "ADDRESS", "address the room service listens on",
       [](RoomServerOptions& o, const std::string& v) {
         o.bindAddress = v;
         return !v.empty();
       },
       [](const RoomServerOptions& o) { return o.bindAddress; }},
      {"--threads", "N",
       "room loop threads, by default one per core this process may use; each serves its own rooms on "
       "its own hosts (a whole core each)",
       [](RoomServerOptions& o, const std::string& v) { return ParseNumber(v, o.threads, 1, 256); },
       [](const RoomServerOptions& o) { return std::to_string(o.threads); }},
      {"--rooms-hosts", "N", "ENet hosts on consecutive ports from --rooms-port (at least one per thread)",
       [](RoomServerOptions& o, const std::string& v) { return ParseNumber(v, o.hostCount, 1, 256); },
       // What the server opens: at least one host per thread, so ports rooms-port to rooms-port + this - 1.
       [](const RoomServerOptions& o) { return std::to_string(std::max(o.threads, o.hostCount)); }},
      {"--rooms-max-peers", "N",
       "connections per host (at most 4094: ENet's 4095 less the slot that tells a newcomer the server is "
       "full)",
       [](RoomServerOptions& o, const std::string& v) { return ParseNumber(v, o.maxPeersPerHost, 1, 4094); },
       [](const RoomServerOptions& o) { return std::to_string(o.maxPeersPerHost); }},
      {"--rooms-timeout-ms", "MS", "a silent client is dropped after this long",
       [](RoomServerOptions& o, const std::string& v) {
         if (!ParseNumber(v, o.peerTimeoutMs, 50, 600000)) return false;
         // Keeps the minimum from exceeding the timeout: with a minimum of 5000, a timeout of 2000
         // lowers it to 2000. A longer timeout leaves it as it is.
         o.peerTimeoutMinimumMs = std::min(o.peerTimeoutMinimumMs, o.peerTimeoutMs);
         return true;
       },
       [](const RoomServerOptions& o) { return std::to_string(o.peerTimeoutMs); }},
      {"--rooms-public-host", "HOST", "host named in join replies (empty: the one the client used)",
       [](RoomServerOptions& o, const std::string& v) {
         o.service.publicHost = v;
         return v.size() <= 64;
       },
       [](const RoomServerOptions& o) { return "\"" + o.service.publicHost + "\""; }},
      {"--rooms-max-players", "N", "largest room a client may create",
       [](RoomServerOptions& o, const std::string& v) {
         return ParseNumber(v, o.service.maxPlayersPerRoom, 1, kMaxRoomPlayers);
       },
       [](const RoomServerOptions& o) { return std::to_string(o.service.maxPlayersPerRoom); }},
      {"--rooms-max-rooms", "N", "rooms the server holds at once",
       [](RoomServerOptions& o, const std::string& v) {
         return ParseNumber(v, o.service.maxRooms, 1, 10000000);
       },
       [](const RoomServerOptions& o) { return std::to_string(o.service.maxRooms); }},
      {"--rooms-rate", "N", "messages a second one client may send, sustained",
       [](RoomServerOptions& o, const std::string& v) {
         return ParseReal(v, o.service.messagesPerSecond, 1, 100000);
       },
       [](const RoomServerOptions& o) { return std::to_string(int(o.service.messagesPerSecond)); }},
      {"--rooms-burst", "N", "messages one client may send at once",
       [](RoomServerOptions& o, const std::string& v) {
         return ParseReal(v, o.service.messageBurst, 1, 100000);
       },
       [](const RoomServerOptions& o) { return std::to_string(int(o.service.messageBurst)); }},
      {"--rooms-allow-unticketed", "BOOL",
       "true: a Hello without a session ticket gets in under any name it gives; for closed test set-ups "
       "only, never where players can reach",
       [](RoomServerOptions& o, const std::string& v) {
         // Other spellings, such as "True", are refused instead of being taken as false.
         if (v != "true" && v != "false") return false;
         o.service.allowUnticketed = v == "true";
         return true;
       },
       [](const RoomServerOptions& o) { return std::string(o.service.allowUnticketed ? "true" : "false"); }},
      {"--redis", "URL",
       "share one lobby with every server on this Redis: redis://[[user]:password@]host[:port][/db]; "
       "empty: this process alone",
       [](RoomServerOptions& o, const std::string& v) {
         o.lobby.redisUrl = v;
         // rfind from position 0 is a prefix test; the rest of the URL is not examined here.
         return v.empty() || v.rfind("redis://", 0) == 0;
       },
       [](const RoomServerOptions& o) { return o.lobby.redisUrl; }},
      {"--lobby-expiry-ms", "MS", "with --redis: a stopped server's rooms leave every lobby this soon",
       [](RoomServerOptions& o, const std::string& v) {
         return ParseNumber(v, o.lobby.expiryMs, 300, 3600000);
       },
       [](const RoomServerOptions& o) { return std::to_string(o.lobby.expiryMs); }},
  };
  return flags;
}

}  // namespace

// Takes "--name value" and "--name=value"; a repeated flag overwrites the earlier one. From
// "--threads 4 --other" it sets threads to 4 and leaves "--other" in args. On failure args is
// unchanged, but flags already applied stay in options.
bool ParseRoomsServerFlags(std::vector<std::string>& args, RoomServerOptions& options, std::string& error) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=', so a value may itself contain one.
    if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : Flags())
      if (arg == f.name) flag = &f;
    if (!flag) {
      // Passes on the original argument, since arg may have been cut at its '='.
      rest.push_back(args[i]);
      continue;
    }
    // "--redis=" gives an empty value on purpose, so emptiness cannot stand for a missing one.
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = std::string(flag->name) + " needs a value (" + flag->value + ")";
        return false;
      }
      // Takes the next argument even if it starts with "--", and steps past it.
      value = args[++i];
    }
    if (!flag->apply(options, value)) {
      error = std::string(flag->name) + ": \"" + value + "\" is not a valid " + flag->value;
      return false;
    }
  }
  args = std::move(rest);
  return true;
}

// Dropping two characters turns "--threads" into "threads", so each name in the table must start
// with "--".
std::vector<std::pair<std::string, std::string>> RoomsServerSettings(const RoomServerOptions& options) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Flag& f : Flags()) out.emplace_back(std::string(f.name).substr(2), f.defaultText(options));
  return out;
}

// The thread count depends on the machine, so it is set here at run time.
RoomServerOptions DefaultRoomsServerOptions() {
  RoomServerOptions defaults;
  defaults.threads = base::UsableCores();
  return defaults;
}

std::string RoomsServerFlagsHelp() {
  RoomServerOptions defaults = DefaultRoomsServerOptions();
  std::string out = "Room service:\n";
  for (const Flag& f : Flags()) {
    std::string left = std::string("  ") + f.name + " " + f.value;
    // Pads short entries to align the help; the test matters because resize would cut
    // "--rooms-allow-unticketed BOOL", 31 characters with its indent.
    if (left.size() < 30) left.resize(30, ' ');
    out += left + " " + f.help + " (default " + f.defaultText(defaults) + ")\n";
  }
  return out;
}

}  // namespace rooms

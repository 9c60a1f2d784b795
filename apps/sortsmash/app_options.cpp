/*
 * Turns a list of arguments into AppOptions, and prints the help text from the same data. One
 * static table holds a row for each flag; the parser finds the row, settles the value, and lets
 * the row's function check it and write it into the options. Rules that join several flags wait
 * until the whole list has been read, so the order of the arguments does not matter to them. The
 * browser's room player comes through here too, with an argument list built from the page's query,
 * so a changed check or message shows there as well.
 */
#include "apps/sortsmash/app_options.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "game/services/display_name.h"

namespace app {

namespace {

// One row of the table. The parser compares `name` whole, dashes included, and passes `apply` the
// empty string when a switch comes without a value. `apply` must check before it writes, because
// it works on the caller's options directly.
struct Flag {
  const char* name;
  const char* valueName;  // null for a switch
  const char* help;
  bool optionalValue;  // a switch that may also be given "=value"
  std::function<std::string(AppOptions&, const std::string&)> apply;  // returns an error or ""
};

// The whole string must be a number: for "5s" std::stod reads one character of two, so the answer
// is false although `out` already holds 5. Empty, non-numeric and out-of-range text makes
// std::stod throw, which also ends as false. "inf" and "nan" do parse, so each caller needs its
// own range test.
bool ParseDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

// std::from_chars takes no leading space and no sign for an unsigned type, so " 5", "+5" and "-1"
// all fail, as do an empty string and a number past 64 bits. The test on `p` refuses trailing text
// such as "12x".
bool ParseU64(const std::string& s, uint64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Built on the first call and kept for the life of the process, so the parser may hold a pointer
// to a row. The order of the rows is the order of the help text.
const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      {"--headless", nullptr, "run without a window, on the virtual clock", false,
       [](AppOptions& o, const std::string&) {
         o.headless = true;
         return std::string();
       }},
      {"--autoplay", nullptr,
       "a bot walks the road from the safety warning, places the belt (see --placement), plays single-player "
       "games and prints its figures; =random taps at random",
       true,
       [](AppOptions& o, const std::string& v) {
         // The value comes only through "=": after a bare --autoplay the next argument is read as
         // a flag of its own, so "--autoplay random" stops at the unknown option "random".
         if (!v.empty() && v != "random") return std::string("--autoplay takes no value or =random");
         o.autoplay = true;
         // Assigned rather than only switched on, so with the flag given twice the last one
         // decides.
         o.autoplayRandom = v == "random";
         return std::string();
       }},
      {"--games", "N",
       "with --autoplay: games the bot plays in a row from the main menu (default 1); with --room: room "
       "games in a row in the same room, each next one started by the master from the room screen",
       false,
       [](AppOptions& o, const std::string& v) {
         uint64_t n = 0;
         // The range is checked while the number is still 64 bits wide, so the cast to int below
         // cannot cut it. The other whole-number flags here do the same.
         if (!ParseU64(v, n) || n < 1 || n > 1000)
           return std::string("--games needs a whole number from 1 to 1000");
         o.games = static_cast<int>(n);
         return std::string();
       }},
      {"--seconds", "S", "game seconds the headless runner plays (default 60)", false,
       [](AppOptions& o, const std::string& v) {
         double s;
         // Written as !(s > 0) so that "nan", which compares false with everything, is refused
         // along with zero and negatives; "inf" falls to the upper limit.
         if (!ParseDouble(v, s) || !(s > 0) || s > 86400)
           return std::string("--seconds needs a number of seconds between 0 and 86400");
         o.seconds = s;
         // Tells a given "--seconds 60" from the default of the same value.
         o.secondsGiven = true;
         return std::string();
       }},
      {"--session-only", nullptr,
       "with --headless: one single-player session, then a JSON line of its tallies", false,
       [](AppOptions& o, const std::string&) {
         o.sessionOnly = true;
         return std::string();
       }},
      {"--seed", "N", "seed of the game's random numbers (default 1); same seed, same game", false,
       [](AppOptions& o, const std::string& v) {
         if (!ParseU64(v, o.seed)) return std::string("--seed needs a whole number");
         return std::string();
       }},
      {"--profile", "NAME", "player profile: its own data directory (letters, digits, - and _)", false,
       [](AppOptions& o, const std::string& v) {
         if (v.empty() || v.size() > 64) return std::string("--profile needs a name of 1 to 64 characters");
         // No slash or dot gets through, so the name stays a single path component. The cast
         // matters: isalnum is undefined for a negative char other than EOF.
         for (char c : v)
           if (!(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
             return std::string("--profile may use only letters, digits, - and _");
         o.profile = v;
         return std::string();
       }},
      {"--name", "NAME",
       "the name this profile plays under (kept in it, as if picked at the first multiplayer sign-in): 3 to "
       "20 letters A-Z, digits, _, - or .",
       false,
       [](AppOptions& o, const std::string& v) {
         // An empty answer means the name is acceptable; otherwise the text says what is wrong
         // with it and goes into the error.
         if (std::string problem = game::DisplayName::Problem(v); !problem.empty())
           return "--name: " + problem;
         o.displayName = v;
         return std::string();
       }},
      {"--set", "KEY=VALUE", "override one setting (see docs/settings.md); may repeat", false,
       [](AppOptions& o, const std::string& v) {
         // The search for "=" comes first, so front() is not reached for an empty string. "KEY="
         // passes, with an empty value.
         if (v.find('=') == std::string::npos || v.front() == '=')
           return std::string("--set needs KEY=VALUE");
         o.settingOverrides.push_back(v);
         return std::string();
       }},
      {"--room", "NAME",
       "with --autoplay: a room player signs in, joins room NAME (or creates it with --create), plays "
       "its game and prints one JSON line; headless unless --window or --screenshot asks for a window",
       false,
       [](AppOptions& o, const std::string& v) {
         // The limit counts bytes, so a name in UTF-8 may hold fewer than 64 characters. The cast
         // in the loop keeps bytes from 0x80 up from counting as negative, and so as control
         // characters, where char is signed.
         if (v.empty() || v.size() > 64) return std::string("--room needs a name of 1 to 64 characters");
         for (char c : v)
           if (static_cast<unsigned char>(c) < 0x20)
             return std::string("--room may not hold control characters");
         o.room = v;
         return std::string();
       }},
      {"--room-password", "P",
       "with --room: the room's password (with --create the room is made with it; a joiner gives it)", false,
       [](AppOptions& o, const std::string& v) {
         if (v.empty() || v.size() > 64) return std::string("--room-password needs 1 to 64 characters");
         o.roomPassword = v;
         return std::string();
       }},
      {"--screenshot-when", "STATE",
       "with --room and --screenshot: save the first frame in which STATE holds, then quit: room-list "
       "(the lobby's \"Join a room\" list shows room NAME; nothing is joined), room (the room screen "
       "shows three players or more) or remote-ball (another player's ball in flight on screen, in room "
       "NAME's game)",
       false,
       [](AppOptions& o, const std::string& v) {
         if (v != "room-list" && v != "room" && v != "remote-ball")
           return std::string("--screenshot-when takes room-list, room or remote-ball");
         o.screenshotWhen = v;
         return std::string();
       }},
      {"--phone-at", "X,Y,Z",
       "with --room: where this player's phone stands, in metres from the belt's centre (x to the right, y "
       "up, z along the belt away from the default spot 0,1,-1.8), looking at the belt",
       false,
       [](AppOptions& o, const std::string& v) {
         std::vector<float> xyz;
         size_t at = 0;
         // For "0,1,-1.8" the passes read "0" up to the comma at 1, "1" up to the comma at 3, then
         // "-1.8" to the end. A part that is no number, or lies outside -10 to 10, ends the loop
         // early with fewer than three values.
         while (xyz.size() < 3) {
           const size_t comma = v.find(',', at);
           double d = 0;
           if (!ParseDouble(v.substr(at, comma == std::string::npos ? std::string::npos : comma - at), d) ||
               !(d >= -10 && d <= 10))
             break;
           xyz.push_back(static_cast<float>(d));
           if (comma == std::string::npos) break;
           at = comma + 1;
         }
         // The loop stops after three numbers whatever follows, so the comma count is what refuses
         // "1,2,3,4" and "1,2,3,".
         if (xyz.size() != 3 || std::count(v.begin(), v.end(), ',') != 2)
           return std::string("--phone-at needs X,Y,Z: three numbers of metres from -10 to 10");
         o.phoneAt = xyz;
         return std::string();
       }},
      {"--create", nullptr, "with --room: create the room and be its master client", false,
       [](AppOptions& o, const std::string&) {
         o.createRoom = true;
         return std::string();
       }},
      {"--players", "N",
       "with --room --create: players in the room before the game starts (1 to 5, default 1)", false,
       [](AppOptions& o, const std::string& v) {
         uint64_t n = 0;
         if (!ParseU64(v, n) || n < 1 || n > 5)
           return std::string("--players needs a whole number from 1 to 5");
         o.roomPlayers = static_cast<int>(n);
         return std::string();
       }},
      {"--leave-after", "S", "with --room: leave the room S real seconds into the game", false,
       [](AppOptions& o, const std::string& v) {
         double s;
         // Zero is refused, which lets the check on flag combinations read any value above 0 as
         // "given".
         if (!ParseDouble(v, s) || !(s > 0) || s > 3600)
           return std::string("--leave-after needs a number of seconds between 0 and 3600");
         o.leaveAfter = s;
         return std::string();
       }},
      {"--server", "HOST:PORT",
       "the room service's address; the same as --set rooms.host=HOST --set rooms.port=PORT", false,
       [](AppOptions& o, const std::string& v) {
         // Splits at the last colon, so the host part may hold colons itself; "localhost:7000"
         // becomes the host "localhost" and the port 7000. A colon in first place would leave no
         // host.
         const size_t colon = v.rfind(':');
         uint64_t port = 0;
         if (colon == std::string::npos || colon == 0 || !ParseU64(v.substr(colon + 1), port) || port < 1 ||
             port > 65535)
           return std::string("--server needs HOST:PORT with a port from 1 to 65535");
         o.settingOverrides.push_back("rooms.host=" + v.substr(0, colon));
         o.settingOverrides.push_back("rooms.port=" + std::to_string(port));
         return std::string();
       }},
      {"--accounts", "URL",
       "the account server, such as http://127.0.0.1:8080; the same as --set accounts.url=URL", false,
       [](AppOptions& o, const std::string& v) {
         if (!v.starts_with("http://") && !v.starts_with("https://"))
           return std::string("--accounts needs a URL starting with http:// or https://");
         // The URL is kept in two places, this field and the settings override, so a change to one
         // must be made to the other.
         o.accountsUrl = v;
         o.settingOverrides.push_back("accounts.url=" + v);
         return std::string();
       }},
      {"--placement", "MODE",
       "how the belt is placed: touch (tap the surface, press Play; the default) or guided (the "
       "step-by-step tutorial); the same as --set placement=MODE",
       false,
       [](AppOptions& o, const std::string& v) {
         if (v != "touch" && v != "guided") return std::string("--placement takes touch or guided");
         o.settingOverrides.push_back("placement=" + v);
         return std::string();
       }},
      {"--placement-bot", nullptr,
       "a bot answers the safety warning, scans and places the belt; headless it prints the steps it "
       "passed",
       false,
       [](AppOptions& o, const std::string&) {
         o.placementBot = true;
         return std::string();
       }},
      {"--window", "WxH", "window size in pixels (default 1280x720)", false,
       [](AppOptions& o, const std::string& v) {
         // "1280x720" splits at index 4 into 1280 and 720. A second "x" stays in the height's text
         // and makes ParseU64 refuse it.
         size_t x = v.find_first_of("xX");
         uint64_t w = 0, h = 0;
         if (x == std::string::npos || !ParseU64(v.substr(0, x), w) || !ParseU64(v.substr(x + 1), h) ||
             w < 160 || h < 120 || w > 8192 || h > 8192)
           return std::string("--window needs WIDTHxHEIGHT, from 160x120 to 8192x8192");
         o.windowGiven = true;
         o.windowWidth = static_cast<int>(w);
         o.windowHeight = static_cast<int>(h);
         return std::string();
       }},
      {"--fullscreen", nullptr, "fill the screen (desktop resolution)", false,
       [](AppOptions& o, const std::string&) {
         o.fullscreen = true;
         // Fullscreen counts as asking for a window, so WantsWindow() answers true without
         // --window.
         o.windowGiven = true;
         return std::string();
       }},
      {"--mute", nullptr, "silence every sound", false,
       [](AppOptions& o, const std::string&) {
         o.mute = true;
         return std::string();
       }},
      {"--screenshot", "FILE.png", "run --frames frames on the virtual clock, save the last one as PNG, quit",
       false,
       [](AppOptions& o, const std::string& v) {
         // At least five characters, so ".png" alone is refused and the substr below cannot start
         // before the string. The ending is compared in lower case only.
         if (v.size() < 5 || v.substr(v.size() - 4) != ".png")
           return std::string("--screenshot needs a file name ending in .png");
         o.screenshotPath = v;
         return std::string();
       }},
      {"--frames", "N", "frames to run before the screenshot (default 120)", false,
       [](AppOptions& o, const std::string& v) {
         uint64_t n = 0;
         if (!ParseU64(v, n) || n < 1 || n > 1000000)
           return std::string("--frames needs a whole number from 1 to 1000000");
         o.frames = static_cast<int>(n);
         return std::string();
       }},
      {"--demo", nullptr, "show the renderer's showcase scene (every prop kind) instead of the game", false,
       [](AppOptions& o, const std::string&) {
         o.demo = true;
         return std::string();
       }},
      {"--prop-sheet", nullptr,
       "show every prop on the table, labelled with its material, instead of the game", false,
       [](AppOptions& o, const std::string&) {
         o.propSheet = true;
         return std::string();
       }},
      {"--gyro-rig", nullptr, "open the window on the gyroscope camera rig (hold G and move the mouse)",
       false,
       [](AppOptions& o, const std::string&) {
         o.gyroRig = true;
         return std::string();
       }},
      {"--bench-frames", "N",
       "render N frames as fast as possible on the virtual clock, print frame times, quit", false,
       [](AppOptions& o, const std::string& v) {
         uint64_t n = 0;
         if (!ParseU64(v, n) || n < 1 || n > 1000000)
           return std::string("--bench-frames needs a whole number from 1 to 1000000");
         o.benchFrames = static_cast<int>(n);
         return std::string();
       }},
      {"--verbose", nullptr,
       "print every log line on the terminal (by default: warnings and errors, each once)", false,
       [](AppOptions& o, const std::string&) {
         o.verbose = true;
         return std::string();
       }},
      {"--help", nullptr, "show this help", false,
       [](AppOptions& o, const std::string&) {
         // Only noted here: parsing goes on, so a bad argument after --help still gives an error.
         o.help = true;
         return std::string();
       }},
  };
  return flags;
}

}  // namespace

// Stops at the first argument it cannot take. `options` then holds whatever was applied before it,
// so a caller must look at `error` first.
ParseResult ParseAppOptions(const std::vector<std::string>& args) {
  ParseResult result;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    // Cuts at the first "=" only, so "--set=rooms.port=7000" gives --set the value
    // "rooms.port=7000".
    if (size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : Flags())
      if (arg == f.name) flag = &f;
    if (!flag) {
      result.error = "unknown option " + args[i] + " (see --help)";
      return result;
    }
    if (flag->valueName && !hasInlineValue) {
      if (i + 1 >= args.size()) {
        result.error = std::string(flag->name) + " needs " + flag->valueName;
        return result;
      }
      // The next argument is taken as it stands, even when it starts with dashes or holds "=", and
      // the increment keeps the loop from reading it again as a flag. The browser's room player
      // relies on this when it passes query values as separate arguments.
      value = args[++i];
    } else if (!flag->valueName && hasInlineValue && !flag->optionalValue) {
      result.error = std::string(flag->name) + " takes no value";
      return result;
    }
    if (std::string e = flag->apply(result.options, value); !e.empty()) {
      result.error = e;
      return result;
    }
  }
  // These checks do not return early: each one overwrites `error`, so when several fail the last
  // is reported. With "--room X --players 2" alone, the missing --autoplay is noted first and then
  // replaced by the message about --create.
  const AppOptions& o = result.options;
  if (o.propSheet && (o.headless || o.demo || o.autoplay || o.sessionOnly || o.gyroRig))
    result.error =
        "--prop-sheet opens its own scene in the window; it goes with none of --headless, --demo, "
        "--autoplay, --session-only and --gyro-rig";
  if (o.placementBot && (o.autoplay || o.sessionOnly || o.demo))
    result.error =
        "--placement-bot walks the placement; it goes with none of --autoplay, --session-only and --demo";
  if (o.gyroRig && (o.headless || o.demo || o.autoplay || o.sessionOnly))
    result.error =
        "--gyro-rig opens its own scene in the window; it goes with none of --headless, --demo, "
        "--autoplay and --session-only";
  if (!o.room.empty() && !o.autoplay) result.error = "--room is the room player: it needs --autoplay";
  // There is no record of which flags were given, so values are compared with their defaults; an
  // explicit "--players 1" looks the same as none and passes.
  if (o.room.empty() && (o.createRoom || o.roomPlayers != 1 || o.leaveAfter > 0 || o.phoneAt))
    result.error = "--create, --players, --leave-after and --phone-at go with --room NAME";
  if (o.room.empty() && !o.roomPassword.empty()) result.error = "--room-password goes with --room NAME";
  // All three conditions are needed: a room to watch, a file to save into, and a run that is not
  // headless.
  if (!o.screenshotWhen.empty() && (o.room.empty() || o.screenshotPath.empty() || o.headless))
    result.error = "--screenshot-when goes with --room NAME and --screenshot FILE.png, in a window";
  if (o.screenshotWhen == "room-list" && o.createRoom)
    result.error = "--screenshot-when room-list looks at another player's room: it goes without --create";
  if (!o.createRoom && o.roomPlayers != 1)
    result.error = "--players goes with --create: the master starts the game";
  return result;
}

// True when some flag asks for a window, and false for a run with no flags at all. --headless wins
// over the rest: "--headless --window 800x600" gives false.
bool WantsWindow(const AppOptions& o) {
  return !o.headless && (o.windowGiven || !o.screenshotPath.empty() || o.benchFrames > 0);
}

std::string AppHelpText() {
  std::string text =
      "Usage: sortsmash [options]\n"
      "SortSmash, the waste-sorting arcade game.\n\nOptions:\n";
  for (const Flag& f : Flags()) {
    // "[=random]" is fixed text for every row with an optional value, so a second such flag with
    // other values would need its own wording here.
    std::string left = std::string("  ") + f.name + (f.valueName ? std::string(" ") + f.valueName : "") +
                       (f.optionalValue ? "[=random]" : "");
    // Pads short entries to 24 columns: "  --seed N" has 10 characters and gets 14 spaces. Longer
    // ones, such as "  --screenshot-when STATE" with 25, are left whole, since resize would cut
    // them.
    if (left.size() < 24) left.resize(24, ' ');
    text += left + " " + f.help + "\n";
  }
  return text;
}

}  // namespace app

#include "apps/sortsmash/app_options.h"

#include <charconv>
#include <functional>

namespace app {

namespace {

struct Flag {
  const char* name;
  const char* valueName;  // null for a switch
  const char* help;
  bool optionalValue;  // a switch that may also be given "=value"
  std::function<std::string(AppOptions&, const std::string&)> apply;  // returns an error or ""
};

bool ParseDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

bool ParseU64(const std::string& s, uint64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      {"--headless", nullptr, "run without a window, on the virtual clock", false,
       [](AppOptions& o, const std::string&) {
         o.headless = true;
         return std::string();
       }},
      {"--autoplay", nullptr, "a bot plays one single-player game and prints its figures; =random taps at random",
       true,
       [](AppOptions& o, const std::string& v) {
         if (!v.empty() && v != "random") return std::string("--autoplay takes no value or =random");
         o.autoplay = true;
         o.autoplayRandom = v == "random";
         return std::string();
       }},
      {"--seconds", "S", "game seconds the headless runner plays (default 60)", false,
       [](AppOptions& o, const std::string& v) {
         double s;
         if (!ParseDouble(v, s) || !(s > 0) || s > 86400) return std::string("--seconds needs a number of seconds between 0 and 86400");
         o.seconds = s;
         o.secondsGiven = true;
         return std::string();
       }},
      {"--session-only", nullptr, "with --headless: one single-player session, then a JSON line of its tallies", false,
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
         for (char c : v)
           if (!(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
             return std::string("--profile may use only letters, digits, - and _");
         o.profile = v;
         return std::string();
       }},
      {"--set", "KEY=VALUE", "override one setting (see docs/settings.md); may repeat", false,
       [](AppOptions& o, const std::string& v) {
         if (v.find('=') == std::string::npos || v.front() == '=') return std::string("--set needs KEY=VALUE");
         o.settingOverrides.push_back(v);
         return std::string();
       }},
      {"--help", nullptr, "show this help", false,
       [](AppOptions& o, const std::string&) {
         o.help = true;
         return std::string();
       }},
  };
  return flags;
}

}  // namespace

ParseResult ParseAppOptions(const std::vector<std::string>& args) {
  ParseResult result;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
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
  return result;
}

std::string AppHelpText() {
  std::string text =
      "Usage: sortsmash [options]\n"
      "SortSmash, the waste-sorting arcade game.\n\nOptions:\n";
  for (const Flag& f : Flags()) {
    std::string left = std::string("  ") + f.name + (f.valueName ? std::string(" ") + f.valueName : "") +
                       (f.optionalValue ? "[=random]" : "");
    if (left.size() < 24) left.resize(24, ' ');
    text += left + " " + f.help + "\n";
  }
  return text;
}

}  // namespace app

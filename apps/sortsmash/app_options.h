// Command-line options of the sortsmash executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
  bool headless = false;
  double seconds = 60.0;  // game seconds the headless runner runs
  bool secondsGiven = false;
  bool sessionOnly = false;  // a single-player session in "Level" without menus
  uint64_t seed = 1;
  std::string profile = "default";
  std::vector<std::string> settingOverrides;  // "key=value"
  bool help = false;
  bool autoplay = false;        // a bot plays one single-player game
  bool autoplayRandom = false;  // the bot taps at random instead
};

struct ParseResult {
  AppOptions options;
  std::string error;  // empty when the command line was fine
};

ParseResult ParseAppOptions(const std::vector<std::string>& args);
std::string AppHelpText();

}  // namespace app

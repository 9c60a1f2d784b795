// sortsmash: the game, in a window; --headless runs it without one.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/sortsmash/app_options.h"
#include "apps/sortsmash/app_setup.h"
#include "apps/sortsmash/autoplay_mode.h"
#include "apps/sortsmash/desktop_runner.h"
#include "apps/sortsmash/headless_runner.h"
#include "apps/sortsmash/room_player_mode.h"
#include "apps/sortsmash/session_only_mode.h"

// Bad options and a failed player data setup end with 2, which keeps them apart from the 1 of a
// run that failed. Help returns before the player data is touched.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseAppOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "sortsmash: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::AppHelpText().c_str(), stdout);
    return 0;
  }
  app::SetUpTerminalLog(parsed.options);
  if (std::string error = app::SetUpPlayerData(parsed.options); !error.empty()) {
    std::fprintf(stderr, "sortsmash: %s\n", error.c_str());
    return 2;
  }
  if (parsed.options.sessionOnly) {
    const app::AppOptions& o = parsed.options;
    // Without an explicit duration the session gets 3600 seconds, not whatever options.seconds
    // holds by default.
    return app::RunSessionOnly({o.seed, o.secondsGiven ? o.seconds : 3600.0});
  }
  if (!parsed.options.room.empty() && !app::WantsWindow(parsed.options))
    return app::RunRoomPlayer(parsed.options);
  if (parsed.options.autoplay && !app::WantsWindow(parsed.options)) return app::RunAutoplay(parsed.options);
  // The order of these checks decides between modes: a room goes before autoplay, and autoplay
  // before a plain headless run. Either of the first two falls through to here when it wants a
  // window.
  if (parsed.options.headless) return app::RunHeadless(parsed.options);
  return app::RunDesktop(parsed.options);
}

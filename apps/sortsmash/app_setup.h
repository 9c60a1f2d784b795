// Start-up shared by every mode of the game: the terminal's share of the log, the player's
// profile, settings, preferences and log file.
#pragma once

#include <string>

#include "apps/sortsmash/app_options.h"

namespace app {

// The game's log file, in the player's data directory; the last run's is kept beside it.
inline constexpr const char* kLogFileName = "sortsmash.log";

// The terminal shows warnings and errors, each once (repeats are counted and summed up at exit),
// or with --verbose every line.
void SetUpTerminalLog(const AppOptions& options);

// Returns an error text for the player, or "" when everything is set up. Opens the log file.
std::string SetUpPlayerData(const AppOptions& options);

}  // namespace app

// Start-up shared by every mode of the game: the player's profile, settings and preferences.
#pragma once

#include <string>

#include "apps/sortsmash/app_options.h"

namespace app {

// Returns an error text for the player, or "" when everything is set up.
std::string SetUpPlayerData(const AppOptions& options);

}  // namespace app

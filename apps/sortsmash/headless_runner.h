// Runs the game without a window on the virtual clock, as CI and the bots do.
#pragma once

#include "apps/sortsmash/app_options.h"

namespace app {

int RunHeadless(const AppOptions& options);

}  // namespace app

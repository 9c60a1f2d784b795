// Runs the game in a window: the steady clock and the game's frame cap when played, the virtual
// clock for --screenshot and --bench-frames, so that those show the same frames every time.
#pragma once

#include "apps/sortsmash/app_options.h"

namespace app {

// Returns the process exit code; 1 when there is no display or GL context.
int RunDesktop(const AppOptions& options);

}  // namespace app

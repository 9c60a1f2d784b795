// Picks the AR tracker by its settings name: "simulated" (the window's camera is the phone in the
// simulated room) or "none" (nothing is ever found). An unknown name is "none" with a warning.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ar/ar_tracker.h"

namespace platform {

std::unique_ptr<ArTracker> MakeArTracker(std::string_view backend);

}  // namespace platform

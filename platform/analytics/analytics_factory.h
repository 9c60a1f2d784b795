// Picks the analytics backend for a run of the game: JSON lines in the player's data directory.
#pragma once

#include <memory>

#include "platform/analytics/analytics.h"

namespace platform {

std::shared_ptr<AnalyticsService> MakeAnalyticsService();

}  // namespace platform

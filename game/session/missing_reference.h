// The one message for a reference the scene should have wired and did not: the step that needs it
// is skipped, the game goes on.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace game {

inline void LogMissing(std::string_view what) {
  engine::Log::Error(std::string(what) + " is missing");
}

}  // namespace game

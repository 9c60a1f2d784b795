/*
 * Logs the old and the new target together with the caller's reason before the old value is
 * overwritten.
 */
#include "game/conveyor/belt_speed.h"

#include <string>

#include "engine/core/log.h"

namespace game {

void BeltSpeed::Set(float unitsPerSecond, std::string_view why) {
  engine::Log::Debug("Belt speed: " + std::to_string(target_) + " -> " + std::to_string(unitsPerSecond) +
                     " (" + std::string(why) + ")");
  target_ = unitsPerSecond;
}

}  // namespace game

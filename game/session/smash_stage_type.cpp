/*
 * Turns a stage type into its text and tests whether an int names one: 1 to 3 pass, 0 and 4 fail.
 */
#include "game/session/smash_stage_type.h"

namespace game {

std::string_view ToString(SmashStageType type) {
  switch (type) {
    case SmashStageType::Glass:
      return "Glass";
    case SmashStageType::Metal:
      return "Metal";
    case SmashStageType::Plastic:
      return "Plastic";
  }
  return "";
}

bool IsSmashStageType(int value) {
  return value >= 1 && value <= 3;
}

}  // namespace game

// The material a stage collects. Its name is the good props' tag, the word shown to the player and
// the HUD's thumbnail key; between peers it travels as its int value.
#pragma once

#include <string>
#include <string_view>

namespace game {

enum class SmashStageType { Glass = 1, Metal = 2, Plastic = 3 };

// "Glass", "Metal" or "Plastic"; the empty text for a value outside the enumeration.
std::string_view ToString(SmashStageType type);
inline std::string ToText(SmashStageType type) {
  return std::string(ToString(type));
}
bool IsSmashStageType(int value);

}  // namespace game

// The "PlayerObject" template: the marker each player creates over the network during a room's
// game, kept at that player's camera so that the others see where they stand.
#pragma once

#include <string_view>

namespace engine {
class Templates;
}

namespace game::scenes {

inline constexpr std::string_view kPlayerObjectTemplate = "PlayerObject";

void RegisterPlayerObjectTemplate(engine::Templates& templates);

}  // namespace game::scenes

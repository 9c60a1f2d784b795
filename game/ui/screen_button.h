// The click handler every screen button gets: the screen's action, if one is set, then the button
// click sound.
#pragma once

#include <functional>

namespace engine {
class Button;
}

namespace game {

void AddClickAction(engine::Button* button, std::function<void()> action);
void PlayButtonClick();

}  // namespace game

// Whether the on-screen throw control's picture takes touches.
#pragma once

namespace engine {
class GameObject;
}

namespace game {

void SetTouchable(engine::GameObject& control, bool touchable);

}  // namespace game

// The "UI" scene, loaded once the belt is placed: the UI manager with every screen (the menus, the
// room and account screens, the HUD, the end-of-game screen and the popup), the rate prompt's
// counter and the gesture recognizer for drags on scene objects. (The safety warning greets the
// player in the AR scene, before the scan.)
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {
class Scene;
}

namespace game {
class MainControllerMultiplayer;
class ShootScriptMultiplayer;
}  // namespace game

namespace game::scenes {

inline constexpr std::string_view kUISceneName = "UI";

void BuildGameUIScene(engine::Scene& scene);

// The game scene's throwing pieces: the hit cues on their own canvas, wired to the shooter and
// the game controller, the controller's touch surface and sound holder, and the drag on every
// rat among `props`, bound to the controller's rat drag.
void AddThrowingToLevel(engine::Scene& scene, ShootScriptMultiplayer& shooter,
                        MainControllerMultiplayer& controller,
                        const std::vector<engine::Handle<engine::GameObject>>& props);

}  // namespace game::scenes

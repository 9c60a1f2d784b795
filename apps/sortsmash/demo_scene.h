// A stand-in scene for the desktop window while the game's own scenes are not in the build list:
// a running belt with one prop of every kind, a ball with its trail, a smash burst and a HUD.
#pragma once

namespace engine {
class Engine;
}

namespace app {

void InstallDemoScene(engine::Engine& engine);

}  // namespace app

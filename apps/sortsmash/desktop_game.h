// What the window shows at start: the AR scene, where the player scans and places the belt before
// the game's screens come in (with --autoplay the belt is placed at once and the bot starts from
// the main menu), the gyroscope rig with --gyro-rig, or the renderer's showcase scene with --demo.
#pragma once

#include "apps/sortsmash/app_options.h"

namespace engine {
class Engine;
}

namespace app {

// Loads the first scene and brings up the main menu. Returns false (and logs why) when it cannot.
bool StartDesktopGame(engine::Engine& engine, const AppOptions& options);
// Called before every frame: what the desktop adds to the game's own input (the autoplay bot).
void BeforeDesktopFrame(engine::Engine& engine);
// Drops what StartDesktopGame made, while the engine still runs.
void EndDesktopGame();

}  // namespace app

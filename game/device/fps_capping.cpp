/*
 * Asks the engine for the target frame rate on waking.
 */
#include "game/device/fps_capping.h"

#include "engine/core/application.h"

namespace game {

void FPSCapping::Awake() {
  engine::Application::SetTargetFrameRate(kTargetFrameRate);
}

}  // namespace game

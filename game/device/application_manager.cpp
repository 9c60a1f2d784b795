/*
 * Hands a quit request straight on to the engine's application.
 */
#include "game/device/application_manager.h"

#include "engine/core/application.h"

namespace game {

void ApplicationManager::Quit() {
  engine::Application::Quit();
}

}  // namespace game

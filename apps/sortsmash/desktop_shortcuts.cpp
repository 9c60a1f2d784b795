#include "apps/sortsmash/desktop_shortcuts.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/session/ui_hud.h"

namespace app {

void DesktopShortcuts::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  for (game::UIHUD* hud : engine::FindObjectsOfType<game::UIHUD>()) {
    engine::Button* pause = hud->Pause.get();
    if (pause && pause->IsInteractable()) pause->Click();
  }
}

}  // namespace app

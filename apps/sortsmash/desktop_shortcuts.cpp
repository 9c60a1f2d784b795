#include "apps/sortsmash/desktop_shortcuts.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/device/application_manager.h"
#include "game/session/ui_hud.h"
#include "game/ui/ui_manager.h"

namespace app {

void DesktopShortcuts::Update() {
  using engine::Input;
  using engine::KeyCode;
  const bool control = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  if (control && Input::GetKeyDown(KeyCode::Q)) {
    if (auto* manager = GetComponent<game::ApplicationManager>()) manager->Quit();
    return;
  }
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  // One Escape does one thing: over the pause dialog it returns to the game, and only otherwise
  // does it press pause, so the dialog it opens is not answered in the same frame.
  if (game::UIManager* ui = game::UIManager::Instance; ui && ui->isPauseShown()) {
    ui->ReturnFromPause();
    return;
  }
  for (game::UIHUD* hud : engine::FindObjectsOfType<game::UIHUD>()) {
    engine::Button* pause = hud->Pause.get();
    if (pause && pause->IsInteractable()) pause->Click();
  }
}

}  // namespace app

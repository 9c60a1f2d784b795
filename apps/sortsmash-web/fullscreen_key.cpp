#include "apps/sortsmash-web/fullscreen_key.h"

#include "engine/input/input.h"
#include "engine/render/web_window.h"

namespace app {

void FullscreenKey::Update() {
  // The key's own press lets the browser grant the request in this frame.
  if (window && engine::Input::GetKeyDown(engine::KeyCode::F11)) window->ToggleFullscreen();
}

}  // namespace app

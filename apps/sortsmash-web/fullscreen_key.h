// F11 in the page: the canvas goes fullscreen, or comes back into the page. The browser's own way
// out (Esc) needs nothing from here: the window follows the canvas's size each frame.
#pragma once

#include "engine/core/component.h"

namespace engine {
class WebWindow;
}

namespace app {

class FullscreenKey : public engine::Component {
 public:
  engine::WebWindow* window = nullptr;
  void Update() override;
};

}  // namespace app

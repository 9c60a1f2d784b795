// The window's side of the AR camera image: while the scene's camera image is on, the renderer
// draws the simulated room where the tracker keeps it (the table stays put wherever the belt is
// placed); once it is off, no room is drawn and the scene's own backdrop shows.
#pragma once

#include "engine/core/component.h"

namespace engine {
class RenderModule;
}

namespace app {

// The same, once, for a window that draws an engine it adds no objects to (the page's drawn bot).
void ShowCameraImageIn(engine::RenderModule& render);

class CameraImageView : public engine::Component {
 public:
  void LateUpdate() override;
};

}  // namespace app

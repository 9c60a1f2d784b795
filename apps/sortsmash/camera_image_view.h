// The window's side of the AR camera image: while the scene's camera image is on, the renderer
// draws the simulated room where the tracker keeps it (the table stays put wherever the belt is
// placed); once it is off, no room is drawn and the scene's own backdrop shows.
#pragma once

#include "engine/core/component.h"

namespace app {

class CameraImageView : public engine::Component {
 public:
  void LateUpdate() override;
};

}  // namespace app

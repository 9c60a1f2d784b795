// Frame step 8 on the desktop: draws the scene through the main camera, then every canvas over
// it, and at the frame's end the GUI pass over both. Only the desktop app adds this module, so
// headless runs and tests never need a display.
#pragma once

#include <string>

#include "engine/core/engine_module.h"
#include "engine/core/math.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_renderer.h"

namespace engine {

class RenderModule final : public EngineModule {
 public:
  // Needs the window's GL context to be current. On failure says why.
  bool Init(std::string& error);
  void Render() override;
  void EndFrame() override;  // paints the GUI pass (debug overlays) over the frame

  void SetViewport(Vector2 pixels) { viewport_ = pixels; }
  SceneRenderer& scene() { return scene_; }
  UIRenderer& ui() { return ui_; }
  // Waits for the GPU at the end of Render, so that timings measure the whole frame (benchmarks).
  bool finishEachFrame = false;
  // Off: frames run without drawing (a screenshot needs only its last frame drawn).
  bool drawing = true;
  double lastRenderSeconds() const { return lastRenderSeconds_; }

 private:
  SceneRenderer scene_;
  UIRenderer ui_;
  Vector2 viewport_{1280, 720};
  bool ready_ = false;
  double lastRenderSeconds_ = 0;
};

}  // namespace engine

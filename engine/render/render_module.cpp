#include "engine/render/render_module.h"

#include <chrono>

#include "engine/core/engine.h"
#include "engine/gui/gui_recorder.h"
#include "engine/input/input_module.h"
#include "engine/render/gl_api.h"
#include "engine/render/gui_overlay.h"

namespace engine {

bool RenderModule::Init(std::string& error) {
  ready_ = scene_.Init(error) && ui_.Init(error);
  return ready_;
}

void RenderModule::Render() {
  if (!ready_ || !drawing) return;
  auto start = std::chrono::steady_clock::now();
  scene_.Draw(viewport_);
  ui_.Draw(viewport_);
  if (finishEachFrame) gl::WaitForGpu();
  lastRenderSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RenderModule::EndFrame() {
  // The GUI pass runs after Render in the same frame step, so its commands are painted here,
  // over the canvases still in the back buffer, in the frame that recorded them.
  Engine* engine = Engine::Current();
  GUIRecorder* gui = engine ? engine->FindModule<GUIRecorder>() : nullptr;
  if (!ready_ || !drawing || !gui || gui->commands.empty()) return;
  InputModule* input = InputModule::Get();
  Vector2 pointer = input ? input->state().mousePosition : Vector2{-1, -1};
  ui_.DrawGUI(viewport_, LayOutGUI(gui->commands, viewport_.y, pointer, gui->pressed));
}

}  // namespace engine

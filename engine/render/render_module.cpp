#include "engine/render/render_module.h"

#include <epoxy/gl.h>

#include <chrono>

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
  if (finishEachFrame) glFinish();
  lastRenderSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace engine

// The per-engine state behind GUI: this frame's draw commands and the button being pressed.
// Lives as an engine module, so a new engine starts with a clean GUI.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/gui/gui.h"

namespace engine {

class GUIRecorder : public EngineModule {
 public:
  void Render() override;  // frame step 8, just before the GUI pass: a fresh command list

  GUISkin skin;
  std::vector<GUICommand> commands;
  std::function<GUIPointer()> pointerSource;
  std::optional<GUIRect> pressed;  // the button the pointer went down on

  GUIPointer Pointer();

 private:
  long long pointerFrame_ = -1;
  GUIPointer pointer_;
};

}  // namespace engine

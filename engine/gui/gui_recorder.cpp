#include "engine/gui/gui_recorder.h"

#include "engine/core/time.h"

namespace engine {

void GUIRecorder::Render() { commands.clear(); }

GUIPointer GUIRecorder::Pointer() {
  // Sampled once per frame, so every button of a pass sees the same pointer.
  if (pointerFrame_ != Time::frameCount()) {
    pointerFrame_ = Time::frameCount();
    pointer_ = pointerSource ? pointerSource() : GUIPointer{};
  }
  return pointer_;
}

}  // namespace engine

#include "engine/gui/gui_recorder.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace engine {

namespace {
// The left mouse button (or the first finger), turned into GUI coordinates: input counts y up
// from the bottom, the GUI counts it down from the top.
GUIPointer ReadEngineInput() {
  Vector3 p = Input::mousePosition();
  Engine* e = Engine::Current();
  float height = e ? e->screenSize().y : 0;
  return {{p.x, height - p.y}, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0)};
}
}  // namespace

void GUIRecorder::Render() {
  commands.clear();
}

GUIPointer GUIRecorder::Pointer() {
  // Sampled once per frame, so every button of a pass sees the same pointer.
  if (pointerFrame_ != Time::frameCount()) {
    pointerFrame_ = Time::frameCount();
    pointer_ = pointerSource ? pointerSource() : ReadEngineInput();
  }
  return pointer_;
}

}  // namespace engine

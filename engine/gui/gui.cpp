/*
 * Calls are recorded as commands on the current engine's GUIRecorder, which also holds the skin,
 * the pointer and the pressed button between frames. Without an engine, drawing does nothing and
 * Button returns false.
 */
#include "engine/gui/gui.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gui/gui_recorder.h"

namespace engine {

namespace {
GUIRecorder* Recorder() {
  Engine* e = Engine::Current();
  return e ? &e->Module<GUIRecorder>() : nullptr;
}

GUISkin& FallbackSkin() {
  static GUISkin skin;
  return skin;
}
}  // namespace

GUISkin& GUI::skin() {
  GUIRecorder* r = Recorder();
  return r ? r->skin : FallbackSkin();
}

void GUI::Label(GUIRect rect, std::string_view text) {
  GUIRecorder* r = Recorder();
  if (!r) return;
  r->commands.push_back({GUICommandKind::Label, rect, std::string(text), r->skin.label.fontSize});
}

bool GUI::Button(GUIRect rect, std::string_view text) {
  GUIRecorder* r = Recorder();
  if (!r) return false;
  r->commands.push_back({GUICommandKind::Button, rect, std::string(text), r->skin.button.fontSize});
  GUIPointer p = r->Pointer();
  bool inside = rect.Contains(p.position);
  // A button is known only by its rectangle, so it must keep the same one from press to release.
  // Press is handled before release, so both in one frame still count as a click. Releasing
  // elsewhere clears the press and returns false.
  if (p.pressedThisFrame && inside) r->pressed = rect;
  if (p.releasedThisFrame && r->pressed == rect) {
    r->pressed.reset();
    return inside;
  }
  return false;
}

const std::vector<GUICommand>& GUI::commands() {
  static const std::vector<GUICommand> none;
  GUIRecorder* r = Recorder();
  return r ? r->commands : none;
}

void GUI::SetPointerSource(std::function<GUIPointer()> source) {
  if (GUIRecorder* r = Recorder()) r->pointerSource = std::move(source);
}

}  // namespace engine

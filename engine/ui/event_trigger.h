// Pointer events of a UI object for game code, such as a touch surface that reports presses,
// drags and releases. It takes events like a button does (topmost raycast target wins).
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class EventTrigger : public Selectable {
 public:
  UIEvent<Vector2> onPointerDown;  // screen pixels
  UIEvent<Vector2> onDrag;         // every input step while the press that began here is held
  UIEvent<Vector2> onPointerUp;    // wherever the pointer is released
  UIEvent<> onClick;               // released over this object

  void OnPointerDown(Vector2 position) override { onPointerDown.Invoke(position); }
  void OnPointerDrag(Vector2 position) override { onDrag.Invoke(position); }
  void OnPointerUp(Vector2 position) override { onPointerUp.Invoke(position); }
  void OnPointerClick() override { onClick.Invoke(); }
};

}  // namespace engine

// Base of the widgets that take pointer events (Button, Slider, InputField, Dropdown). The UI
// module calls the pointer hooks only while the widget is interactable, active and enabled.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Selectable : public Component {
 public:
  bool interactable = true;
  // Interactable, enabled and its object active in hierarchy.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  // Pointer hooks, screen pixels. A click is a press and a release over the same widget.
  virtual void OnPointerDown(Vector2 /*position*/) {}
  virtual void OnPointerDrag(Vector2 /*position*/) {}
  virtual void OnPointerUp(Vector2 /*position*/) {}
  virtual void OnPointerClick() {}
  // Keyboard focus given by the event system on a press; OnUpdateSelected runs every input step
  // while selected.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnUpdateSelected() {}

 protected:
  // Enabled selectables are kept in the engine's Registry<Selectable>, so that what is on screen
  // to press is found without a walk over every object.
  void OnEnabledChanged(bool enabled) override;
};

}  // namespace engine

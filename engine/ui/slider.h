// A horizontal (or vertical) slider with a value from 0 to 1; pressing or dragging on it moves
// the value to the pointer.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  UIEvent<float> onValueChanged;
  SliderDirection direction = SliderDirection::LeftToRight;

  float value() const { return value_; }
  // Clamped to [0, 1]; onValueChanged runs when the value changes. NaN is ignored.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);

  void OnPointerDown(Vector2 position) override { OnPointerDrag(position); }
  void OnPointerDrag(Vector2 position) override;

 private:
  float value_ = 0;
};

}  // namespace engine

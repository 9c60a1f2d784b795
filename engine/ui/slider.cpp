/*
 * Converts a pointer position along the slider's axis into a value and reports changes to
 * listeners.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine {

void Slider::SetValue(float value) {
  if (std::isnan(value)) return;
  float clamped = Clamp01(value);
  if (clamped == value_) return;
  value_ = clamped;
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  if (std::isnan(value)) return;
  value_ = Clamp01(value);
}

void Slider::OnPointerDrag(Vector2 position) {
  ScreenRect r = RectTransform::ScreenRectOf(gameObject());
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  float extent = horizontal ? r.width : r.height;
  // Written as a negation so that a NaN extent also returns before the division.
  if (!(extent > 0)) return;
  float t = horizontal ? (position.x - r.x) / extent : (position.y - r.y) / extent;
  // A press at a quarter of the width from the left gives 0.75 for RightToLeft.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  // A drag past either end is clamped here, so the value stops at 0 or 1.
  SetValue(t);
}

}  // namespace engine

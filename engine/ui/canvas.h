// The root of a UI tree: every RectTransform below it is laid out in canvas units and drawn and
// hit-tested in its order. Canvases are drawn by ascending sortingOrder (equal orders: the one
// enabled later is on top). A Canvas below another Canvas is laid out and drawn as part of its
// parent's tree; only root canvases have their own sortingOrder and scale.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/screen_rect.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  // ScaleWithScreenSize: the layout is made for this screen size and scaled to the real one,
  // matching width (0), height (1) or a logarithmic mix of both (0.5).
  Vector2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  float constantScaleFactor = 1.0f;  // ConstantPixelSize

  // Screen pixels per canvas unit for the current screen size (1 when the screen has no size).
  float scaleFactor() const;
  // The canvas' own rect in canvas units: the whole screen, origin at the screen's bottom-left.
  ScreenRect canvasRect() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // Draw order among canvases with the same sortingOrder.
  long long enableOrder() const { return enableOrder_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  long long enableOrder_ = 0;
};

}  // namespace engine

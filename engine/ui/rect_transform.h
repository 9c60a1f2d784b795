// The layout of a UI object inside its parent's rect: anchors (fractions of the parent's rect),
// pivot (fraction of its own rect), anchoredPosition (pivot offset from the anchors' reference
// point) and sizeDelta (size beyond the anchors' span), all in canvas units. Anchor and pivot
// coordinates run from the bottom-left (0, 0) to the top-right (1, 1).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/screen_rect.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // Fills the parent exactly (anchors 0..1, no offsets).
  void Stretch();
  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Anchors and pivot at one point of the parent, with a fixed size.
  void Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size);

  // This transform's rect laid out in a parent rect (both in the same units).
  ScreenRect RectIn(const ScreenRect& parentRect) const;

  // Own rect in canvas units, relative to the root canvas' bottom-left.
  ScreenRect GetCanvasRect() const;
  // Own rect in screen pixels, origin bottom-left: through the parents' rects and the root
  // canvas' scale factor.
  ScreenRect GetScreenRect() const;
  // The root canvas above (or on) this object, or null.
  Canvas* canvas() const;

  // The rect, in canvas units, of a UI object laid out through its parents (objects without a
  // RectTransform fill their parent).
  static ScreenRect CanvasRectOf(const GameObject& object);
  static ScreenRect ScreenRectOf(const GameObject& object);
};

}  // namespace engine

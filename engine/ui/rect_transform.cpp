/*
 * Computes UI rects by recursing up the parent chain and applying each object's anchors, pivot,
 * offset and size to its parent's rect, until a root canvas or, without one, the screen ends the
 * climb. The work is done in canvas units, and ScreenRectOf scales the result by the root canvas'
 * factor. No result is stored, so each call reflects the current fields and hierarchy.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

Canvas* RootCanvasOf(const GameObject& object) {
  // Overwritten at each canvas met on the way up, so the outermost one wins.
  Canvas* root = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

// In a parent 1000 wide at x 0, anchors 0 and 1, pivot 0.5, no offset and sizeDelta -40 give width
// 960 and x 500 - 480 = 20.
ScreenRect Layout(const RectTransform& rt, const ScreenRect& parent) {
  float ax0 = parent.x + parent.width * rt.anchorMin.x;
  float ay0 = parent.y + parent.height * rt.anchorMin.y;
  float ax1 = parent.x + parent.width * rt.anchorMax.x;
  float ay1 = parent.y + parent.height * rt.anchorMax.y;
  float w = (ax1 - ax0) + rt.sizeDelta.x;
  float h = (ay1 - ay0) + rt.sizeDelta.y;
  float pivotX = ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchoredPosition.x;
  float pivotY = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchoredPosition.y;
  return {pivotX - w * rt.pivot.x, pivotY - h * rt.pivot.y, w, h};
}

}  // namespace

ScreenRect RectTransform::RectIn(const ScreenRect& parentRect) const {
  return Layout(*this, parentRect);
}

void RectTransform::Stretch() {
  // The pivot is left alone: it cancels out when the size equals the anchors' span and the offset
  // is zero.
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

void RectTransform::Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size) {
  anchorMin = anchorMax = pivot = anchorAndPivot;
  anchoredPosition = position;
  sizeDelta = size;
}

ScreenRect RectTransform::CanvasRectOf(const GameObject& object) {
  // Only a root canvas ends the recursion; a nested one is laid out through its parent like other
  // objects.
  if (Canvas* c = object.GetComponent<Canvas>(); c && c->isRootCanvas()) return c->canvasRect();
  ScreenRect parentRect;
  if (Transform* p = object.transform().parent()) {
    parentRect = CanvasRectOf(p->gameObject());
  } else if (Engine* e = Engine::Current()) {
    Vector2 screen = e->screenSize();
    parentRect = {0, 0, screen.x, screen.y};
  }
  const RectTransform* rt = object.GetComponent<RectTransform>();
  return rt ? Layout(*rt, parentRect) : parentRect;
}

ScreenRect RectTransform::ScreenRectOf(const GameObject& object) {
  ScreenRect r = CanvasRectOf(object);
  Canvas* root = RootCanvasOf(object);
  float s = root ? root->scaleFactor() : 1.0f;
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

ScreenRect RectTransform::GetCanvasRect() const {
  return CanvasRectOf(gameObject());
}
ScreenRect RectTransform::GetScreenRect() const {
  return ScreenRectOf(gameObject());
}
Canvas* RectTransform::canvas() const {
  return RootCanvasOf(gameObject());
}

}  // namespace engine

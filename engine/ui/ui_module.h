// The UI's event handling. It runs in frame step 2, right after the input module samples, so
// button listeners run before the fixed steps and Update, and game code in Update already sees
// EventSystem::IsPointerOverGameObject for this frame's pointer.
// Hit testing: root canvases from the highest sortingOrder down; inside a canvas later siblings
// and children lie over earlier ones and their parents. The first active element under the
// pointer that is a raycast target (a Graphic with raycastTarget on, or a Selectable on an object
// with no Graphic) takes the event, and it goes to the nearest Selectable on that object or above
// it. So a raycast-target image, or a non-interactable button, blocks what is beneath.
// Only the primary pointer (left button, touch 0) presses widgets.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/screen_rect.h"
#include "engine/ui/selectable.h"

namespace engine {

// A UI object with its rect, as the renderer draws it and hit testing sees it.
struct UIElement {
  GameObject* object = nullptr;
  ScreenRect screenRect;  // screen pixels, origin bottom-left
};

class UIModule : public EngineModule {
 public:
  UIModule();  // makes the input module first, so that it samples before this one dispatches
  // The current engine's UI module, made on first use; null when no engine is running.
  static UIModule* Get();

  void SampleInput() override;

  // Active, enabled root canvases, bottom first (draw order).
  std::vector<Canvas*> CanvasesInDrawOrder() const;
  // Whether one of those is on an object of that name (an overlay that is up), in no order.
  bool RootCanvasUp(std::string_view objectName) const;
  // The active UI objects of a canvas' tree in draw order, the canvas object first.
  std::vector<GameObject*> DrawList(Canvas& canvas) const;
  // The same with each object's screen rect, laid out in one pass from the canvas down.
  std::vector<UIElement> DrawElements(Canvas& canvas) const;
  // The topmost raycast-target UI object under a screen point, or null.
  GameObject* Raycast(Vector2 screenPosition) const;
  // The Selectable that a hit on this object goes to, or null.
  static Selectable* SelectableFor(GameObject* hit);
  bool IsPointerOver(Vector2 screenPosition) const;

  GameObject* selected() const { return selected_.get(); }
  void Select(GameObject* object);
  Dropdown* openDropdown() const { return openDropdown_.get(); }
  // The widget under a press that is still held (the renderer shows it pressed), or null.
  Selectable* pressed() const { return pressed_.get(); }

  // Used by Canvas and Dropdown.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void SetOpenDropdown(Dropdown* dropdown);
  long long NextEnableOrder() { return ++enableCounter_; }

 private:
  void DispatchPointer();
  std::vector<Handle<Canvas>> canvases_;
  Handle<Selectable> pressed_;
  Handle<GameObject> selected_;
  Handle<Dropdown> openDropdown_;
  int pressedOption_ = -2;  // -2: no press on an open list; -1: on the blocker
  long long enableCounter_ = 0;
};

}  // namespace engine

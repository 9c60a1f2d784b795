/*
 * Turns the primary pointer's state into calls on widgets once per input step, and answers what
 * lies under a screen point. Hit testing reads the same element list as drawing, but backwards, so
 * what is drawn last is hit first. Rects are laid out afresh for each query, so a change made by a
 * listener counts at once. The press, the focus and the open dropdown last between steps in
 * handles, which are tested again at each use because a callback may have changed them.
 */
#include "engine/ui/ui_module.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// A Selectable counts by itself only where no enabled Graphic shares its object. A button whose
// image has raycastTarget off therefore lets the pointer through, while disabling that image
// component makes the button a target again.
bool IsHitTarget(const GameObject& o) {
  bool hasGraphic = false;
  bool hasSelectable = false;
  for (const auto& c : o.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get())) {
      if (g->raycastTarget) return true;
      hasGraphic = true;
    } else if (dynamic_cast<Selectable*>(c.get())) {
      hasSelectable = true;
    }
  }
  return !hasGraphic && hasSelectable;
}

// Layout stays in canvas units down the tree and only the stored rect is scaled: x 10, width 100
// at scale 2 is stored as 20 and 200. Parents are pushed before their children, which the
// backwards walk in Raycast relies on.
void CollectElements(GameObject& o, const ScreenRect& parentRect, float scale, bool isCanvasRoot,
                     std::vector<UIElement>& out) {
  // Below the canvas the walk itself has checked the parents, so activeSelf is enough.
  if (!(isCanvasRoot ? o.activeInHierarchy() : o.activeSelf()) || o.IsBeingDestroyed()) return;
  ScreenRect rect = parentRect;
  if (isCanvasRoot) {
    rect = o.GetComponent<Canvas>()->canvasRect();
  } else if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
    rect = rt->RectIn(parentRect);
  }
  out.push_back({&o, {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale}});
  for (Transform* child : o.transform().children())
    CollectElements(child->gameObject(), rect, scale, false, out);
}

void CollectDrawList(GameObject& o, bool isCanvasRoot, std::vector<GameObject*>& out) {
  if (!(isCanvasRoot ? o.activeInHierarchy() : o.activeSelf()) || o.IsBeingDestroyed()) return;
  out.push_back(&o);
  for (Transform* child : o.transform().children()) CollectDrawList(child->gameObject(), false, out);
}

}  // namespace

UIModule::UIModule() {
  InputModule::Get();
}

UIModule* UIModule::Get() {
  Engine* e = Engine::Current();
  return e ? &e->Module<UIModule>() : nullptr;
}

void UIModule::AddCanvas(Canvas& canvas) {
  // Keeps a canvas that is added again from being listed twice, and sweeps out empty handles.
  RemoveCanvas(canvas);
  canvases_.emplace_back(&canvas);
}

void UIModule::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Handle<Canvas>& h) { return !h || h.get() == &canvas; });
}

void UIModule::SetOpenDropdown(Dropdown* dropdown) {
  Dropdown* old = openDropdown_.get();
  // Stored before the old list is hidden, so code that Hide runs already sees the new one.
  openDropdown_ = dropdown;
  if (old && old != dropdown) old->Hide();
}

bool UIModule::RootCanvasUp(std::string_view objectName) const {
  for (const Handle<Canvas>& h : canvases_) {
    const Canvas* c = h.get();
    if (c && c->gameObject().name == objectName && c->isActiveAndEnabled() &&
        !c->gameObject().IsBeingDestroyed() && c->isRootCanvas())
      return true;
  }
  return false;
}

std::vector<Canvas*> UIModule::CanvasesInDrawOrder() const {
  std::vector<Canvas*> out;
  for (const Handle<Canvas>& h : canvases_) {
    Canvas* c = h.get();
    if (c && c->isActiveAndEnabled() && !c->gameObject().IsBeingDestroyed() && c->isRootCanvas())
      out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    // With equal sortingOrder, the canvas with the higher enable order lies on top.
    return a->enableOrder() < b->enableOrder();
  });
  return out;
}

std::vector<GameObject*> UIModule::DrawList(Canvas& canvas) const {
  std::vector<GameObject*> out;
  CollectDrawList(canvas.gameObject(), true, out);
  return out;
}

std::vector<UIElement> UIModule::DrawElements(Canvas& canvas) const {
  std::vector<UIElement> out;
  CollectElements(canvas.gameObject(), {}, canvas.scaleFactor(), true, out);
  return out;
}

GameObject* UIModule::Raycast(Vector2 screenPosition) const {
  std::vector<Canvas*> canvases = CanvasesInDrawOrder();
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    std::vector<UIElement> list = DrawElements(**c);
    for (auto el = list.rbegin(); el != list.rend(); ++el)
      if (el->screenRect.Contains(screenPosition) && IsHitTarget(*el->object)) return el->object;
  }
  return nullptr;
}

// Interactable is not asked here, so a greyed-out button keeps the hit instead of passing it to a
// Selectable above it.
Selectable* UIModule::SelectableFor(GameObject* hit) {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    for (Selectable* s : t->gameObject().GetComponents<Selectable>())
      if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

bool UIModule::IsPointerOver(Vector2 screenPosition) const {
  if (Dropdown* d = openDropdown_.get(); d && d->isExpanded()) return true;  // its blocker covers the screen
  return Raycast(screenPosition) != nullptr;
}

void UIModule::Select(GameObject* object) {
  GameObject* old = selected_.get();
  if (old == object) return;
  selected_ = object;
  if (old)
    if (Selectable* s = old->GetComponent<Selectable>()) s->OnDeselect();
  // OnDeselect can run game code, such as an input field's onEndEdit, that moves the focus again;
  // OnSelect is then skipped for the object that lost it.
  if (object && selected_.get() == object)
    if (Selectable* s = object->GetComponent<Selectable>()) s->OnSelect();
}

void UIModule::SampleInput() {
  // Comes first, so a field focused by this step's press gets its OnUpdateSelected in the same
  // step.
  DispatchPointer();
  if (GameObject* o = selected_.get())
    if (Selectable* s = o->GetComponent<Selectable>(); s && s->isActiveAndEnabled()) s->OnUpdateSelected();
}

void UIModule::DispatchPointer() {
  Vector3 p3 = Input::mousePosition();
  Vector2 pos{p3.x, p3.y};
  if (Input::GetMouseButtonDown(0)) {
    Dropdown* open = openDropdown_.get();
    if (open && open->isExpanded()) {
      pressedOption_ = open->OptionAt(pos);
      pressed_ = nullptr;
    } else {
      pressedOption_ = -2;
      Selectable* s = SelectableFor(Raycast(pos));
      // Focus follows the press: a widget takes it, a press anywhere else clears it.
      Select(s && s->IsInteractable() ? &s->gameObject() : nullptr);
      pressed_ = s;
      if (s && s->IsInteractable()) s->OnPointerDown(pos);
    }
  } else if (Input::GetMouseButton(0)) {
    if (Selectable* s = pressed_.get(); s && s->IsInteractable()) s->OnPointerDrag(pos);
  }
  // Tested apart from the press, so a press and release within one step still make a click.
  if (Input::GetMouseButtonUp(0)) {
    // Pressing row 2 and releasing on row 2 sets value 2; releasing on row 3 only closes the list.
    if (pressedOption_ != -2) {
      int row = pressedOption_;
      pressedOption_ = -2;
      if (Dropdown* open = openDropdown_.get()) {
        // An option is chosen by a press and a release on the same row; any other press closes.
        bool chosen = row >= 0 && open->OptionAt(pos) == row;
        open->Hide();
        if (chosen) open->SetValue(row);
      }
    } else if (Selectable* s = pressed_.get()) {
      pressed_ = nullptr;
      if (s->IsInteractable()) {
        s->OnPointerUp(pos);
        // The hit is tested after OnPointerUp, so a widget hidden or made non-interactable by that
        // call gets no click.
        if (SelectableFor(Raycast(pos)) == s && s->IsInteractable()) s->OnPointerClick();
      }
    } else {
      pressed_ = nullptr;
    }
  }
}

}  // namespace engine

/*
 * Passes pointer and focus questions from game code to the UI module. Without a module nothing is
 * hit, nothing is selected and a selection request is dropped.
 */
#include "engine/ui/event_system.h"

#include "engine/input/input.h"
#include "engine/ui/ui_module.h"

namespace engine {

bool EventSystem::IsPointerOverGameObject(int fingerId) {
  UIModule* ui = UIModule::Get();
  if (!ui) return false;
  if (fingerId == -1) {
    Vector3 p = Input::mousePosition();
    return ui->IsPointerOver({p.x, p.y});
  }
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    if (t.fingerId == fingerId) return ui->IsPointerOver(t.position);
  }
  // A finger id that matches no current touch counts as over nothing.
  return false;
}

GameObject* EventSystem::currentSelectedGameObject() {
  UIModule* ui = UIModule::Get();
  return ui ? ui->selected() : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  if (UIModule* ui = UIModule::Get()) ui->Select(object);
}

}  // namespace engine

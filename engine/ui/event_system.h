// The UI's pointer questions for game code, and keyboard focus.
#pragma once

#include "engine/core/game_object.h"

namespace engine {

class EventSystem {
 public:
  // Whether the pointer (fingerId -1: the mouse; otherwise that touch) is over a raycast-target
  // UI element of an active canvas, or an open dropdown list, right now.
  static bool IsPointerOverGameObject(int fingerId = -1);
  static GameObject* currentSelectedGameObject();
  static void SetSelectedGameObject(GameObject* object);  // null clears the focus
};

}  // namespace engine

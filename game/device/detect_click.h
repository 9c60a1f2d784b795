// Marks an object as clickable; clicking and releasing it is deliberately without effect.
#pragma once

#include "engine/core/component.h"

namespace game {

class detectClick : public engine::Component {
 public:
  void OnMouseDown() {}
  void OnMouseUp() {}
};

}  // namespace game

// Base of what the renderer draws on a canvas (Text, Image): a colour and whether it is a
// touch target. A raycast target catches pointer events and blocks what lies beneath it.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
};

}  // namespace engine

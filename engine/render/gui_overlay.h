// The GUI pass's commands as the UI renderer paints them: rects turned into screen pixels with
// the origin at the bottom left, and buttons marked when the pointer is over them or holds them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/ui/screen_rect.h"

namespace engine {

struct GUIDrawItem {
  GUICommandKind kind = GUICommandKind::Label;
  ScreenRect rect;  // screen pixels, origin bottom-left
  std::string text;
  int fontSize = 14;  // pixels
  bool hovered = false;
  bool pressed = false;  // the button the pointer went down on and still holds
};

// pointer is in screen pixels (origin bottom-left), pressed the GUI's held button if any.
std::vector<GUIDrawItem> LayOutGUI(const std::vector<GUICommand>& commands, float screenHeight,
                                   Vector2 pointer, const std::optional<GUIRect>& pressed);

}  // namespace engine

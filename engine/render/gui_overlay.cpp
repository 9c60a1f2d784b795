/*
 * Turns each recorded GUI command into one draw item, in the same order, and settles the button
 * highlights.
 */
#include "engine/render/gui_overlay.h"

namespace engine {

std::vector<GUIDrawItem> LayOutGUI(const std::vector<GUICommand>& commands, float screenHeight,
                                   Vector2 pointer, const std::optional<GUIRect>& pressed) {
  std::vector<GUIDrawItem> items;
  items.reserve(commands.size());
  for (const GUICommand& c : commands) {
    GUIDrawItem item;
    item.kind = c.kind;
    // With 720 pixels, y 10 and height 20 give 690, the flipped rect's lower edge.
    item.rect = {c.rect.x, screenHeight - c.rect.y - c.rect.height, c.rect.width, c.rect.height};
    item.text = c.text;
    item.fontSize = c.fontSize;
    if (c.kind == GUICommandKind::Button) {
      item.hovered = item.rect.Contains(pointer);
      // Compared unflipped, as pressed holds a GUI rect.
      item.pressed = pressed && *pressed == c.rect;
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace engine

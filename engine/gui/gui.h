// Immediate-mode GUI for debug overlays: components call GUI::Label and GUI::Button from OnGUI,
// which records draw commands for the renderer and answers clicks from the pointer. Rectangles
// are in screen pixels with the origin at the top left and y growing downwards.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct GUIRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const GUIRect&) const = default;
};

struct GUIStyle {
  int fontSize = 14;  // pixels
};

struct GUISkin {
  GUIStyle label;
  GUIStyle button;
};

enum class GUICommandKind { Label, Button };

struct GUICommand {
  GUICommandKind kind;
  GUIRect rect;
  std::string text;
  int fontSize;
};

// The primary pointer in GUI coordinates, for this frame.
struct GUIPointer {
  Vector2 position;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
};

class GUI {
 public:
  // The style every call uses; a component sets it in OnGUI before drawing, as the GUI pass of
  // each frame starts from the style left by the previous one.
  static GUISkin& skin();

  static void Label(GUIRect rect, std::string_view text);
  // True in the frame the pointer is released over the button after being pressed on it.
  static bool Button(GUIRect rect, std::string_view text);

  // What the latest GUI pass drew, in call order; empty before the first pass.
  static const std::vector<GUICommand>& commands();

  // Where the pointer comes from. The default reads the engine's input; tests and the
  // desktop may install their own. An empty function restores the default.
  static void SetPointerSource(std::function<GUIPointer()> source);
};

}  // namespace engine

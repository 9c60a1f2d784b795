// A text label drawn on a canvas. Headless tests read `text` exactly as the renderer draws it.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  Text() { color = Color::Black(); }
  explicit Text(std::string initial) : Text() { text = std::move(initial); }

  std::string text;   // UTF-8; "\n" breaks lines
  int fontSize = 32;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
};

}  // namespace engine

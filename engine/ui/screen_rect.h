// An axis-aligned rectangle in screen pixels (origin bottom-left, y up) or in canvas units.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges inclusive at the bottom-left, exclusive at the top-right, so that two touching
  // rects never both contain a point.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const ScreenRect&) const = default;
};

}  // namespace engine

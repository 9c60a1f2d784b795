// Paints sprites in code: a square canvas in unit coordinates (0 to 1, y down) filled with
// anti-aliased signed-distance shapes, so the UI's pictures need no image files.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/color.h"

namespace engine {

struct SpriteImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top
  bool known = true;          // false: the fallback tile
};

// The signed distance from (x, y) to a shape's edge, in unit coordinates; negative inside.
using SpriteShape = std::function<float(float x, float y)>;

SpriteShape CircleShape(float cx, float cy, float r);
SpriteShape RingShape(float cx, float cy, float r, float halfWidth);
SpriteShape RoundBoxShape(float cx, float cy, float halfWidth, float halfHeight, float cornerRadius);
SpriteShape SegmentShape(float ax, float ay, float bx, float by, float r);  // a stroke with round ends
// An arc of a ring from angle a0 to a1 (radians, clockwise from the top), with round ends.
SpriteShape ArcShape(float cx, float cy, float r, float halfWidth, float a0, float a1);

class SpritePainter {
 public:
  explicit SpritePainter(int size);  // pixels a side, starting clear

  void Fill(const SpriteShape& shape, Color color);  // blended over what is painted
  SpriteImage Take() const;

 private:
  int size_;
  std::vector<Color> px_;
};

}  // namespace engine

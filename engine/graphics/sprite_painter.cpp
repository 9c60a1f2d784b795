/*
 * Shapes are closures giving a signed distance, and Fill turns that distance into pixel coverage
 * and blends the colour onto the canvas. Fills stack in call order, later ones on top. Colours
 * stay as floats until Take rounds them to bytes, and Take leaves the canvas as it was.
 */
#include "engine/graphics/sprite_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace engine {

SpriteShape CircleShape(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

SpriteShape RingShape(float cx, float cy, float r, float half) {
  return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - half; };
}

SpriteShape RoundBoxShape(float cx, float cy, float hw, float hh, float r) {
  return [=](float x, float y) {
    // Distances are taken to the box shrunk by r, then r is subtracted to round the corners. With
    // half sizes 0.48 and r 0.12, the centre gives q = -0.36 on both axes and a result of -0.48;
    // the middle of a side gives 0.12 - 0.12 = 0.
    float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

SpriteShape SegmentShape(float ax, float ay, float bx, float by, float r) {
  return [=](float x, float y) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * h, py - dy * h) - r;
  };
}

SpriteShape ArcShape(float cx, float cy, float r, float half, float a0, float a1) {
  return [=](float x, float y) {
    // The swapped arguments put zero at the top and turn clockwise: right of the centre is pi/2,
    // and left is -pi/2, which becomes 3pi/2 below. a0 and a1 are compared with this 0 to 2pi
    // range, so an arc cannot run across the top.
    float a = std::atan2(x - cx, -(y - cy));
    if (a < 0) a += 2 * kPi;
    float ring = std::fabs(std::hypot(x - cx, y - cy) - r) - half;
    if (a >= a0 && a <= a1) return ring;
    auto endDist = [&](float e) {
      return std::hypot(x - (cx + r * std::sin(e)), y - (cy - r * std::cos(e))) - half;
    };
    return std::min(endDist(a0), endDist(a1));
  };
}

SpritePainter::SpritePainter(int size) : size_(size), px_(static_cast<size_t>(size) * size, Color::Clear()) {}

void SpritePainter::Fill(const SpriteShape& dist, Color color) {
  const float pixel = 1.0f / size_;
  for (int y = 0; y < size_; ++y)
    for (int x = 0; x < size_; ++x) {
      float u = (x + 0.5f) * pixel, v = (y + 0.5f) * pixel;
      // The edge is softened over one pixel: a pixel centre on the edge is half covered, one half
      // a pixel inside is fully covered, and one half a pixel outside is skipped.
      float coverage = std::clamp(0.5f - dist(u, v) / pixel, 0.0f, 1.0f);
      if (coverage <= 0) continue;
      Color& d = px_[static_cast<size_t>(y) * size_ + x];
      float a = color.a * coverage;
      float outA = a + d.a * (1 - a);
      if (outA <= 0) continue;
      // Stored colours are not multiplied by alpha, so the blend is divided by the new alpha.
      // White at half coverage over a clear pixel gives 0.5 / 0.5 = 1, so edges stay white instead
      // of darkening.
      d.r = (color.r * a + d.r * d.a * (1 - a)) / outA;
      d.g = (color.g * a + d.g * d.a * (1 - a)) / outA;
      d.b = (color.b * a + d.b * d.a * (1 - a)) / outA;
      d.a = outA;
    }
}

SpriteImage SpritePainter::Take() const {
  SpriteImage img;
  img.width = img.height = size_;
  img.rgba.resize(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    img.rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(std::clamp(px_[i].r, 0.0f, 1.0f) * 255));
    img.rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(std::clamp(px_[i].g, 0.0f, 1.0f) * 255));
    img.rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(std::clamp(px_[i].b, 0.0f, 1.0f) * 255));
    img.rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(px_[i].a, 0.0f, 1.0f) * 255));
  }
  return img;
}

}  // namespace engine

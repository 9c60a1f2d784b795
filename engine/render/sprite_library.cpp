/*
 * Draws small square pictures in code, chosen by name. Each shape is a function giving the signed
 * distance from a point to its edge, and the painter turns that distance into soft-edged coverage.
 * A picture is a series of fills in which later ones lie over earlier ones, so the order of the
 * calls is the stacking order. When the fills are done, the float canvas is converted to 8-bit
 * RGBA and returned with a flag telling whether the name was recognised.
 */
#include "engine/render/sprite_library.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Straight colour, not multiplied by alpha; channels run from 0 to 1.
struct Rgba {
  float r, g, b, a;
};

// A canvas in unit coordinates (0..1, y down) painted with signed distance shapes.
class Painter {
 public:
  // Starts fully transparent, so whatever no shape covers stays see-through.
  explicit Painter(int size) : size_(size), px_(static_cast<size_t>(size) * size, {0, 0, 0, 0}) {}

  // dist(x, y) in unit coordinates; negative inside.
  void Fill(const std::function<float(float, float)>& dist, Rgba color) {
    const float pixel = 1.0f / size_;
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        float u = (x + 0.5f) * pixel, v = (y + 0.5f) * pixel;
        // The distance in pixels gives about one pixel of smoothing: 0.5 on the edge itself, full
        // from half a pixel inside. On a 100-pixel canvas, a centre 0.0025 outside gives 0.5 -
        // 0.25 = 0.25.
        float coverage = std::clamp(0.5f - dist(u, v) / pixel, 0.0f, 1.0f);
        if (coverage <= 0) continue;
        Rgba& d = px_[static_cast<size_t>(y) * size_ + x];
        float a = color.a * coverage;
        // Source-over blending on straight alpha: 0.5 painted over 0.5 gives 0.5 + 0.5 * 0.5 =
        // 0.75. The colours are weighted by alpha and divided by the result, hence the skip when
        // it is zero.
        float outA = a + d.a * (1 - a);
        if (outA <= 0) continue;
        d.r = (color.r * a + d.r * d.a * (1 - a)) / outA;
        d.g = (color.g * a + d.g * d.a * (1 - a)) / outA;
        d.b = (color.b * a + d.b * d.a * (1 - a)) / outA;
        d.a = outA;
      }
  }

  // Rows run from the top, four bytes a pixel; 0.5 becomes 127.5 and rounds to 128.
  SpriteImage Take() const {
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

 private:
  int size_;
  std::vector<Rgba> px_;
};

auto Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// `half` is half the band's thickness: r 0.43 with half 0.025 covers radii 0.405 to 0.455.
auto RingShape(float cx, float cy, float r, float half) {
  return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - half; };
}
// hw and hh are the outer half sizes, rounding included, so r must not exceed the smaller of them.
auto RoundBox(float cx, float cy, float hw, float hh, float r) {
  return [=](float x, float y) {
    float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  };
}
auto Segment(float ax, float ay, float bx, float by, float r) {
  return [=](float x, float y) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // The nearest point along the stroke, held between its ends, which makes the caps round. The
    // two ends must differ, or this divides by zero.
    float h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * h, py - dy * h) - r;
  };
}
// An arc of a ring from angle a0 to a1 (radians, clockwise from the top).
auto Arc(float cx, float cy, float r, float half, float a0, float a1) {
  return [=](float x, float y) {
    // With y pointing down, this is 0 at the top and a quarter turn at the right. Negative angles
    // are wrapped to 0..2 pi, so a0 must be below a1 and an arc cannot run across the top.
    float a = std::atan2(x - cx, -(y - cy));
    if (a < 0) a += 2 * kPi;
    float ring = std::fabs(std::hypot(x - cx, y - cy) - r) - half;
    if (a >= a0 && a <= a1) return ring;
    // Beyond the angles the nearer end counts as a disc of radius `half`, so the arc reaches a
    // little past a0 and a1.
    auto endDist = [&](float e) {
      return std::hypot(x - (cx + r * std::sin(e)), y - (cy - r * std::cos(e))) - half;
    };
    return std::min(endDist(a0), endDist(a1));
  };
}

const Rgba kWhite{1, 1, 1, 1};

void BottleSilhouette(Painter& p, Rgba c) {
  p.Fill(RoundBox(0.5f, 0.6f, 0.11f, 0.2f, 0.05f), c);
  p.Fill(RoundBox(0.5f, 0.34f, 0.045f, 0.1f, 0.02f), c);
  p.Fill(Segment(0.43f, 0.42f, 0.5f, 0.36f, 0.04f), c);
  p.Fill(Segment(0.57f, 0.42f, 0.5f, 0.36f, 0.04f), c);
}

void CanSilhouette(Painter& p, Rgba c) {
  // A soda can: a body narrowing at both rims, a ring pull on top and a band round its middle.
  p.Fill(RoundBox(0.5f, 0.53f, 0.15f, 0.22f, 0.03f), c);
  p.Fill(RoundBox(0.5f, 0.29f, 0.12f, 0.03f, 0.02f), c);
  p.Fill(RoundBox(0.5f, 0.77f, 0.12f, 0.03f, 0.02f), c);
  p.Fill(RingShape(0.47f, 0.25f, 0.03f, 0.012f), c);
  // A hair wider than the body (0.151 against 0.15) so it covers the sides; its colour does not
  // follow c.
  p.Fill(RoundBox(0.5f, 0.53f, 0.151f, 0.05f, 0.0f), {0.85f, 0.15f, 0.15f, 0.85f});
}

void PetSilhouette(Painter& p, Rgba c) {
  p.Fill(RoundBox(0.5f, 0.6f, 0.12f, 0.21f, 0.07f), c);
  p.Fill(RoundBox(0.5f, 0.33f, 0.05f, 0.08f, 0.02f), c);
  p.Fill(RoundBox(0.5f, 0.25f, 0.065f, 0.03f, 0.01f), c);
  p.Fill(RoundBox(0.5f, 0.6f, 0.13f, 0.05f, 0.0f), {0.1f, 0.45f, 0.9f, 0.8f});
}

void Check(Painter& p) {
  p.Fill(Circle(0.78f, 0.8f, 0.14f), kWhite);
  Rgba green{0.15f, 0.65f, 0.25f, 1};
  // Both strokes share the point (0.76, 0.86), where their round caps form the corner.
  p.Fill(Segment(0.71f, 0.8f, 0.76f, 0.86f, 0.025f), green);
  p.Fill(Segment(0.76f, 0.86f, 0.86f, 0.74f, 0.025f), green);
}

void Cross(Painter& p) {
  p.Fill(Circle(0.78f, 0.8f, 0.14f), kWhite);
  Rgba red{0.85f, 0.15f, 0.15f, 1};
  p.Fill(Segment(0.72f, 0.74f, 0.84f, 0.86f, 0.025f), red);
  p.Fill(Segment(0.84f, 0.74f, 0.72f, 0.86f, 0.025f), red);
}

void Burst(Painter& p, Rgba c) {
  for (int i = 0; i < 8; ++i) {
    // Eight spokes 45 degrees apart, long and short in turn, tilted 0.2 radians off the axes.
    float a = i * kPi / 4 + 0.2f;
    float len = (i % 2) ? 0.2f : 0.3f;
    p.Fill(Segment(0.5f, 0.52f, 0.5f + std::cos(a) * len, 0.52f + std::sin(a) * len, 0.045f), c);
  }
  p.Fill(Circle(0.5f, 0.52f, 0.12f), c);
}

// A loudspeaker on a round tile; with sound on two waves come out of it, with sound off a red cross.
void Speaker(Painter& p, bool on) {
  p.Fill(Circle(0.5f, 0.5f, 0.47f), {0.12f, 0.15f, 0.2f, 0.92f});
  p.Fill(RingShape(0.5f, 0.5f, 0.44f, 0.02f), {1, 1, 1, 0.9f});
  p.Fill(RoundBox(0.32f, 0.5f, 0.07f, 0.09f, 0.015f), kWhite);
  // The cone is built from overlapping upright boxes, their half height growing from 0.09 to about
  // 0.21 towards the right.
  for (float t = 0; t <= 1.0f; t += 0.05f) {
    float h = 0.09f + 0.12f * t;
    p.Fill(RoundBox(0.39f + 0.12f * t, 0.5f, 0.03f, h, 0.0f), kWhite);
  }
  if (on) {
    // The angles centre on about pi / 2, so the waves open to the right.
    p.Fill(Arc(0.5f, 0.5f, 0.12f, 0.025f, 0.75f, 2.4f), kWhite);
    p.Fill(Arc(0.5f, 0.5f, 0.22f, 0.025f, 0.65f, 2.5f), kWhite);
  } else {
    const Rgba red{0.95f, 0.25f, 0.22f, 1};
    p.Fill(Segment(0.62f, 0.4f, 0.78f, 0.6f, 0.03f), red);
    p.Fill(Segment(0.78f, 0.4f, 0.62f, 0.6f, 0.03f), red);
  }
}

}  // namespace

SpriteImage SpriteLibrary::Paint(std::string_view name) {
  Painter p(kSize);
  bool known = true;
  if (name == "BallThrowButton") {
    p.Fill(Circle(0.5f, 0.52f, 0.47f), {0, 0, 0, 0.3f});
    p.Fill(Circle(0.5f, 0.5f, 0.46f), {1, 0.55f, 0.1f, 1});
    p.Fill(Circle(0.5f, 0.47f, 0.4f), {1, 0.68f, 0.2f, 1});
    p.Fill(RingShape(0.5f, 0.5f, 0.43f, 0.025f), kWhite);
    p.Fill(Circle(0.5f, 0.5f, 0.2f), kWhite);
    // The two seams mirror each other: this one bulges right to x = 0.44, the next bulges left to
    // 0.56.
    p.Fill(Arc(0.28f, 0.5f, 0.16f, 0.015f, 0.6f, 2.55f), {0.9f, 0.3f, 0.1f, 1});
    p.Fill(Arc(0.72f, 0.5f, 0.16f, 0.015f, 3.75f, 5.7f), {0.9f, 0.3f, 0.1f, 1});
  } else if (name == "TapHere") {
    // A hint that lies over the belt: thin and faint, so the props under it stay in sight.
    p.Fill(RingShape(0.5f, 0.5f, 0.43f, 0.018f), {1, 1, 1, 0.3f});
    p.Fill(RingShape(0.5f, 0.5f, 0.29f, 0.016f), {1, 1, 1, 0.38f});
    p.Fill(RingShape(0.5f, 0.5f, 0.12f, 0.03f), {1, 1, 1, 0.5f});
  } else if (name == "sound_on" || name == "sound_off") {
    Speaker(p, name == "sound_on");
  } else if (name == "spinner") {
    for (int i = 0; i < 12; ++i) {
      float a0 = i * 2 * kPi / 12;
      // Opacity climbs clockwise from 0.2 to 1; step 5 has 0.2 + 4 / 11 = 0.56. The round caps
      // bridge the gaps between neighbours, which gives a closed ring.
      p.Fill(Arc(0.5f, 0.5f, 0.38f, 0.06f, a0, a0 + 0.3f), {1, 1, 1, 0.2f + 0.8f * i / 11.0f});
    }
  } else if (name.rfind("thumb_good_", 0) == 0 || name.rfind("thumb_bad_", 0) == 0) {
    bool good = name.rfind("thumb_good_", 0) == 0;
    // 11 and 10 are the lengths of the two prefixes; keep them in step with the names tested
    // above.
    std::string_view type = name.substr(good ? 11 : 10);
    p.Fill(Circle(0.5f, 0.5f, 0.47f), good ? Rgba{0.15f, 0.62f, 0.3f, 1} : Rgba{0.82f, 0.2f, 0.18f, 1});
    p.Fill(RingShape(0.5f, 0.5f, 0.44f, 0.02f), {1, 1, 1, 0.9f});
    if (good) {
      if (type == "Metal") {
        CanSilhouette(p, kWhite);
      } else if (type == "Plastic") {
        PetSilhouette(p, kWhite);
      } else {
        // Any other type, an empty one included, gets the bottle.
        BottleSilhouette(p, kWhite);
      }
      Check(p);
    } else {
      // The bad picture is the same whatever the type.
      Burst(p, kWhite);
      Cross(p);
    }
  } else {
    // An unrecognised name still yields a usable white tile; callers can tell it by `known`.
    known = false;
    p.Fill(RoundBox(0.5f, 0.5f, 0.48f, 0.48f, 0.12f), kWhite);
  }
  SpriteImage img = p.Take();
  img.known = known;
  return img;
}

}  // namespace engine

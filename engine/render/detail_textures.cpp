/*
 * Computes four grey patterns texel by texel and packs one into each channel of an RGBA image. The
 * patterns draw their irregularity from Random, a stateless hash of integer cell coordinates and a
 * salt, mostly through Noise, which blends it smoothly between cells. The image has to tile, so
 * cell, row, line and thread counts are whole numbers; a fractional count would show a seam at the
 * texture's edge.
 */
#include "engine/render/detail_textures.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kSize = kDetailTextureSize;

// Unsigned arithmetic wraps on overflow, which the multiplications rely on to scramble the bits.
uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352d;
  h ^= h >> 15;
  h *= 0x846ca68b;
  return h ^ (h >> 16);
}

// The low 16 bits divided by 65535 give 0 to 1, both included. Different salts give unrelated
// values at the same point.
float Random(int x, int y, int salt) {
  return static_cast<float>(Mix(static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                                static_cast<uint32_t>(salt) * 83492791u) &
                            0xffff) /
         65535.0f;
}

// Smooth value noise over the texture's unit square, `cellsX` by `cellsY` cells, so that it
// repeats with the texture.
float Noise(float u, float v, int cellsX, int cellsY, int salt) {
  const float x = u * cellsX, y = v * cellsY;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  // Corners wrap around the cell count: with 12 cells, u = 0.99 lies in cell 11 and its right
  // corner 12 becomes 0, the value at the left edge.
  auto at = [&](int i, int j) {
    return Random(((i % cellsX) + cellsX) % cellsX, ((j % cellsY) + cellsY) % cellsY, salt);
  };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * ux) + ((c + (d - c) * ux) - (a + (b - a) * ux)) * uy;
}

// e0 may be larger than e1, which gives a falling step, but they must differ because of the
// division.
float SmoothStep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A multiplier of 2 would round to 256 and is held at 255.
uint8_t Byte(float multiplier) {
  // 128 is 1: the texture carries multipliers from 0 to 2.
  return static_cast<uint8_t>(std::clamp(std::lround(multiplier * 128.0f), 0L, 255L));
}

// Boards 0.18 m wide across x (rows along z), 1.2 m long with staggered ends.
float Planks(float u, float v) {
  const float x = u * kPlanksRepeat, z = v * kPlanksRepeat;
  const int rows = 20;
  const float across = v * rows;
  const int row = static_cast<int>(std::floor(across));
  const float offset = Random(row, 0, 3) * 1.2f;
  const float along = (x + offset) / 1.2f;
  const int board = static_cast<int>(std::floor(along));
  // With an offset of 0.6 m, along runs from 0.5 to 3.5: board 3 at the right edge becomes board
  // 0, so tone and grain carry on across the repeat.
  const int boardInRepeat = ((board % 3) + 3) % 3;  // three boards to a repeat
  float tone = 0.82f + 0.28f * Random(row, boardInRepeat, 5);
  // The second step has its edges reversed, so it drops to 0 at the far side of the row.
  const float seamAcross = SmoothStep(0.0f, 0.035f, across - row) * SmoothStep(1.0f, 0.965f, across - row);
  const float seamAlong = SmoothStep(0.0f, 0.012f, along - board);
  const float grain = Noise(u, v, 12, 160, 9 + boardInRepeat) * 0.6f + Noise(u, v, 60, 480, 11) * 0.4f;
  (void)x;
  (void)z;
  tone *= 0.86f + 0.2f * grain;
  return tone * (0.5f + 0.5f * seamAcross * seamAlong);
}

// Grain lines along v, rings that wander across u.
float Grain(float u, float v) {
  const float warp = Noise(u, v, 3, 4, 21) * 0.7f + Noise(u, v, 40, 16, 23) * 0.2f;
  // u = 0 and u = 1 differ by 30 whole lines, so the fraction matches at both edges.
  const float line = std::fmod(u * 30.0f + warp + 100.0f, 1.0f);
  float g = 0.92f + 0.1f * SmoothStep(0.0f, 0.45f, line) * (1.0f - SmoothStep(0.55f, 1.0f, line));
  return g * (0.95f + 0.07f * Noise(u, v, 200, 48, 25));
}

float Plaster(float u, float v) {
  const float n = Noise(u, v, 12, 12, 31) * 0.6f + Noise(u, v, 48, 48, 33) * 0.4f;
  return 0.94f + 0.09f * n;
}

float Fabric(float u, float v) {
  const float threads = 64.0f;
  const float wx = std::sin(u * threads * 6.2832f), wy = std::sin(v * threads * 6.2832f);
  // 64 is even, so the over-and-under checker keeps its parity across the repeat.
  const bool over = (static_cast<int>(u * threads) + static_cast<int>(v * threads)) % 2 == 0;
  const float weave = over ? 0.5f + 0.5f * std::fabs(wy) : 0.5f + 0.5f * std::fabs(wx);
  return 0.84f + 0.14f * weave + 0.06f * (Noise(u, v, 16, 16, 41) - 0.5f);
}

}  // namespace

std::vector<uint8_t> PaintDetailTexture() {
  std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = Byte(Planks(u, v));
      p[1] = Byte(Grain(u, v));
      p[2] = Byte(Plaster(u, v));
      p[3] = Byte(Fabric(u, v));
    }
  return rgba;
}

}  // namespace engine

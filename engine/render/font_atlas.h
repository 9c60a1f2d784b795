// The UI's fonts: DejaVu Sans and DejaVu Sans Bold baked by stb_truetype into one signed-distance
// atlas, so text stays sharp at every size and can carry an outline. Also measures and wraps
// UTF-8 text the way the UI renderer lays it out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, 0..1
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad from the pen, y down, at the baked size (pixels)
  float advance = 0;
};

struct FontFace {
  float ascent = 0, descent = 0, lineGap = 0;  // baked pixels; descent is negative
  std::unordered_map<uint32_t, Glyph> glyphs;
  std::vector<uint8_t> ttf;  // kept for kerning
  void* info = nullptr;      // stbtt_fontinfo
  float scale = 0;           // font units to baked pixels
  const Glyph& Find(uint32_t codepoint) const;
  float Kerning(uint32_t a, uint32_t b) const;
  float lineHeight() const { return ascent - descent + lineGap; }
};

class FontAtlas {
 public:
  static constexpr float kBakeSize = 42.0f;  // pixel height glyphs are baked at
  static constexpr int kPadding = 6;         // SDF spread in baked pixels

  FontAtlas() = default;
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Bakes both faces from the font directory. On failure says why.
  bool Load(const std::string& fontDirectory, std::string& error);

  const FontFace& face(bool bold) const { return bold ? bold_ : regular_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // one byte a texel

  // Width in pixels of one line of text at `pixelSize`.
  float MeasureLine(std::string_view utf8, float pixelSize, bool bold) const;
  // Breaks text into lines at "\n" and, where a line is wider than maxWidth, between words (a
  // word wider than the line is broken between characters).
  std::vector<std::string> Wrap(std::string_view utf8, float pixelSize, bool bold, float maxWidth) const;

 private:
  bool Bake(FontFace& face, const std::string& path, int& penX, int& penY, int& rowHeight,
            std::string& error);

  FontFace regular_, bold_;
  int width_ = 1024, height_ = 1024;
  std::vector<uint8_t> pixels_;
};

// Code points of a UTF-8 string; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view utf8);

}  // namespace engine

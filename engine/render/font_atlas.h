// The UI's fonts: DejaVu Sans and DejaVu Sans Bold baked by stb_truetype. Large text is drawn from
// one signed-distance atlas baked at kBakeSize, which scales up sharply and can carry an outline.
// Small text would lose strokes there (a 10-pixel "u" samples the atlas every four texels and
// misses a stem), so text under kStrikeBelow pixels is drawn from strikes: glyphs rendered at
// their own whole pixel size, with the outline beside them, baked when first asked for. Also
// measures and wraps UTF-8 text the way the UI renderer lays it out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

// A glyph of a strike: its place in the strike atlas and its quad from the pen, in whole pixels
// at the strike's size (y down).
struct StrikeGlyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool baked = false;  // false when the strike atlas had no room: draw it from the SDF atlas
};

class FontAtlas {
 public:
  static constexpr float kBakeSize = 42.0f;     // pixel height glyphs are baked at
  static constexpr int kPadding = 6;            // SDF spread in baked pixels
  static constexpr float kStrikeBelow = 28.0f;  // text smaller than this comes from strikes
  static constexpr int kStrikeAtlasSize = 1024;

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

  // Whether text at `pixelSize` is drawn from a strike, and the whole size it is drawn at.
  static bool UsesStrike(float pixelSize) { return pixelSize < kStrikeBelow; }
  static int StrikeSize(float pixelSize);
  // The glyph of `codepoint` at `pixelSize` (a strike size), rendered `quarter` quarters of a
  // pixel right of a whole pixel (0 to 3), baked on first use. Its coverage is in the strike
  // atlas' first channel and its outline's in the second.
  const StrikeGlyph& Strike(bool bold, int pixelSize, uint32_t codepoint, int quarter = 0);
  const std::vector<uint8_t>& strikePixels() const { return strikePixels_; }  // two bytes a texel
  // Rows of the strike atlas changed since the last call ([first, last), empty when none), for
  // the renderer to upload; everything when the atlas was cleared to make room.
  std::pair<int, int> TakeChangedStrikeRows();
  // Empties the strike atlas when it has filled up; the renderer calls it between frames.
  void MakeRoomForStrikes();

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

  // Strikes by (bold, size, code point).
  std::unordered_map<uint64_t, StrikeGlyph> strikes_;
  std::vector<uint8_t> strikePixels_;
  int strikePenX_ = 1, strikePenY_ = 1, strikeRowHeight_ = 0;
  int changedFirst_ = 0, changedLast_ = 0;
  bool strikesFull_ = false;
};

// Code points of a UTF-8 string; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view utf8);

}  // namespace engine

/*
 * Bakes two typefaces into a shared distance-field atlas, renders small glyphs on demand into a
 * second atlas, and measures and wraps text. Load has to succeed first: it reads each font file,
 * and Bake fills the glyph table and packs the bitmaps row by row. Strike adds small glyphs later
 * with its own pen and records which rows changed, for TakeChangedStrikeRows to hand over. Once
 * that atlas is full, new strikes come back unbaked until MakeRoomForStrikes clears it. Measuring
 * uses the baked advances and kerning, scaled to the requested size, and Wrap builds on that.
 */
#include "engine/render/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// The characters the game's texts use: Latin-1 and the typographic marks.
std::vector<uint32_t> Repertoire() {
  // The gap from 127 to 159 holds control codes. U+FFFD has to be in the list because Find falls
  // back on its glyph.
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
  for (uint32_t c :
       {0x2022u, 0x2026u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x20ACu, 0x2713u,
        0x2717u, 0x25B2u, 0x25BCu, 0x25B6u, 0x25C0u, 0x21BAu, 0x21BBu, 0x2605u, 0x2665u, 0xFFFDu})
    cps.push_back(c);
  return cps;
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits tell how many continuation bytes follow. For E2 82 AC, E2 >> 4 is
    // 14, so two follow; the payloads 2, 02 and 2C combine to U+20AC.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A stray continuation byte, or a sequence cut short by the end of the string, costs one byte
    // and yields one U+FFFD.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh and a
      // valid character there survives.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Falls back from the glyph itself to U+FFFD, then to a question mark, then to an empty glyph
// without advance, so callers need no check.
const Glyph& FontFace::Find(uint32_t codepoint) const {
  auto it = glyphs.find(codepoint);
  if (it != glyphs.end()) return it->second;
  static const Glyph none;
  auto q = glyphs.find(0xFFFD);
  if (q == glyphs.end()) q = glyphs.find('?');
  return q != glyphs.end() ? q->second : none;
}

// The result is in baked pixels; callers scale it by pixelSize / kBakeSize. Before a font is
// loaded it is 0.
float FontFace::Kerning(uint32_t a, uint32_t b) const {
  if (!info) return 0;
  return static_cast<float>(stbtt_GetCodepointKernAdvance(static_cast<stbtt_fontinfo*>(info),
                                                          static_cast<int>(a), static_cast<int>(b))) *
         scale;
}

// The header holds the font info as void pointers, so the casts are needed to delete the right
// type.
FontAtlas::~FontAtlas() {
  delete static_cast<stbtt_fontinfo*>(regular_.info);
  delete static_cast<stbtt_fontinfo*>(bold_.info);
}

bool FontAtlas::Load(const std::string& dir, std::string& error) {
  pixels_.assign(static_cast<size_t>(width_) * height_, 0);
  strikePixels_.assign(static_cast<size_t>(kStrikeAtlasSize) * kStrikeAtlasSize * 2, 0);
  // Both faces share one pen, so the bold glyphs continue where the regular ones ended.
  int penX = 1, penY = 1, rowHeight = 0;
  return Bake(regular_, dir + "/DejaVuSans.ttf", penX, penY, rowHeight, error) &&
         Bake(bold_, dir + "/DejaVuSans-Bold.ttf", penX, penY, rowHeight, error);
}

bool FontAtlas::Bake(FontFace& face, const std::string& path, int& penX, int& penY, int& rowHeight,
                     std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + path + " (install fonts-dejavu-core)";
    return false;
  }
  // The font info keeps pointing into these bytes, so they must stay unchanged for as long as
  // kerning or strikes are used.
  face.ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto* info = new stbtt_fontinfo();
  // Stored before the checks below, so the destructor frees it even when the font turns out
  // damaged.
  face.info = info;
  if (face.ttf.empty() ||
      !stbtt_InitFont(info, face.ttf.data(), stbtt_GetFontOffsetForIndex(face.ttf.data(), 0))) {
    error = "the font " + path + " is damaged";
    return false;
  }
  face.scale = stbtt_ScaleForPixelHeight(info, kBakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
  face.ascent = ascent * face.scale;
  face.descent = descent * face.scale;
  face.lineGap = gap * face.scale;
  // The edge is stored as 128 and the value falls by about 21.3 per baked pixel, reaching 0 at 6
  // pixels outside, the full padding.
  const float distScale = 128.0f / kPadding;
  for (uint32_t cp : Repertoire()) {
    int glyphIndex = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
    // Glyph index 0 means the font lacks the character. Leaving it out of the table lets Find
    // substitute another glyph.
    if (glyphIndex == 0 && cp != ' ') continue;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info, glyphIndex, &advance, &bearing);
    Glyph g;
    g.advance = advance * face.scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(info, face.scale, glyphIndex, kPadding, 128, distScale, &w, &h, &xoff, &yoff);
    // A blank glyph such as the space has no bitmap; it keeps its advance and an empty quad.
    if (sdf) {
      // Glyphs are packed in rows: one that would pass the right edge starts a new row below the
      // tallest glyph so far, with a texel between neighbours.
      if (penX + w + 1 >= width_) {
        penX = 1;
        penY += rowHeight + 1;
        rowHeight = 0;
      }
      if (penY + h + 1 >= height_) {
        stbtt_FreeSDF(sdf, nullptr);
        error = "the font atlas is full";
        return false;
      }
      for (int y = 0; y < h; ++y)
        std::memcpy(&pixels_[static_cast<size_t>(penY + y) * width_ + penX], sdf + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w));
      stbtt_FreeSDF(sdf, nullptr);
      g.u0 = static_cast<float>(penX) / width_;
      g.v0 = static_cast<float>(penY) / height_;
      g.u1 = static_cast<float>(penX + w) / width_;
      g.v1 = static_cast<float>(penY + h) / height_;
      g.x0 = static_cast<float>(xoff);
      g.y0 = static_cast<float>(yoff);
      g.x1 = static_cast<float>(xoff + w);
      g.y1 = static_cast<float>(yoff + h);
      penX += w + 1;
      if (h > rowHeight) rowHeight = h;
    }
    face.glyphs[cp] = g;
  }
  return true;
}

// Rounds to the nearest whole pixel, so 13.5 becomes 14, and never goes below 1, which keeps the
// font scale above zero.
int FontAtlas::StrikeSize(float pixelSize) {
  return std::max(1, static_cast<int>(std::lround(pixelSize)));
}

// The reference points into the strike table and stays valid while other glyphs are added, but not
// past MakeRoomForStrikes. An unbaked result tells the caller to use the distance-field atlas.
const StrikeGlyph& FontAtlas::Strike(bool bold, int size, uint32_t codepoint, int quarter) {
  quarter = std::clamp(quarter, 0, 3);
  // The code point fills bits 0 to 31, the size 32 to 39, bold is bit 40 and the quarter starts at
  // 41. A size must therefore stay below 256 to keep clear of the bold bit.
  const uint64_t key = (static_cast<uint64_t>(quarter) << 41) | (static_cast<uint64_t>(bold) << 40) |
                       (static_cast<uint64_t>(size) << 32) | codepoint;
  if (auto it = strikes_.find(key); it != strikes_.end()) return it->second;
  // Entered before baking, so a glyph first asked for while the atlas is full is remembered as
  // unbaked until the table is cleared.
  StrikeGlyph& g = strikes_[key];
  const FontFace& f = face(bold);
  auto* info = static_cast<stbtt_fontinfo*>(f.info);
  if (!info || strikesFull_) return g;
  // A code point the face lacks is drawn as the one the SDF atlas draws for it (U+FFFD).
  int glyphIndex = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));
  if (glyphIndex == 0 && codepoint != ' ') {
    uint32_t stand = f.glyphs.count(0xFFFD) ? 0xFFFDu : static_cast<uint32_t>('?');
    glyphIndex = stbtt_FindGlyphIndex(info, static_cast<int>(stand));
  }
  const float scale = stbtt_ScaleForPixelHeight(info, static_cast<float>(size));
  const float shift = quarter * 0.25f;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(info, glyphIndex, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) {
    g.baked = true;  // a space: nothing to draw
    return g;
  }
  // The outline reaches about a fifteenth of the size out from the strokes, as the SDF one does.
  const float reach = std::max(1.0f, 0.07f * static_cast<float>(size));
  // At size 20 the reach is 1.4, so pad is 3: two texels for the outline and one that stays blank
  // around it.
  const int pad = static_cast<int>(std::ceil(reach)) + 1;
  const int cellW = w + 2 * pad, cellH = h + 2 * pad;
  if (strikePenX_ + cellW + 1 >= kStrikeAtlasSize) {
    strikePenX_ = 1;
    strikePenY_ += strikeRowHeight_ + 1;
    strikeRowHeight_ = 0;
  }
  if (strikePenY_ + cellH + 1 >= kStrikeAtlasSize) {
    strikesFull_ = true;  // drawn from the SDF atlas until the renderer makes room
    // Removing the entry lets the glyph be baked once there is room. It also invalidates g, hence
    // the static empty glyph.
    strikes_.erase(key);
    static const StrikeGlyph none;
    return none;
  }
  std::vector<uint8_t> coverage(static_cast<size_t>(cellW) * cellH, 0);
  // The offset leaves pad texels free on each side, and the cell's width as the stride keeps the
  // glyph's rows aligned within it.
  stbtt_MakeGlyphBitmapSubpixel(info, coverage.data() + pad * cellW + pad, w, h, cellW, scale, scale, shift,
                                0, glyphIndex);
  // Unhinted strokes narrower than a pixel spread over two at half ink and read grey; below 16
  // pixels they are darkened a little, as small type usually is, so each reads as a stroke.
  if (size < 16) {
    // At size 12 the exponent is 1.5, which lifts a coverage of 128 to 165. Coverages of 0 and 255
    // stay as they are.
    const float darken = 1.0f + (16 - size) / 8.0f;
    for (uint8_t& c : coverage)
      c = static_cast<uint8_t>(std::lround(255.0f * (1.0f - std::pow(1.0f - c / 255.0f, darken))));
  }
  const int r = pad - 1;
  for (int y = 0; y < cellH; ++y)
    for (int x = 0; x < cellW; ++x) {
      // The outline is the largest nearby coverage after weighting by distance. The weight is 1 up
      // to reach - 0.5 and fades to 0 at reach + 0.5, which softens the rim. The texel itself
      // counts fully, so the outline is never fainter than the glyph.
      float edge = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= cellW || sy >= cellH) continue;
          const float weight =
              std::clamp(reach + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
          edge = std::max(edge, coverage[static_cast<size_t>(sy) * cellW + sx] * weight);
        }
      uint8_t* texel =
          &strikePixels_[(static_cast<size_t>(strikePenY_ + y) * kStrikeAtlasSize + strikePenX_ + x) * 2];
      texel[0] = coverage[static_cast<size_t>(y) * cellW + x];
      texel[1] = static_cast<uint8_t>(std::lround(edge));
    }
  const float atlas = static_cast<float>(kStrikeAtlasSize);
  g.u0 = strikePenX_ / atlas;
  g.v0 = strikePenY_ / atlas;
  g.u1 = (strikePenX_ + cellW) / atlas;
  g.v1 = (strikePenY_ + cellH) / atlas;
  // The quad grows by the same padding as the cell, so one texel still maps to one pixel.
  g.x0 = x0 - pad;
  g.y0 = y0 - pad;
  g.x1 = x1 + pad;
  g.y1 = y1 + pad;
  g.baked = true;
  // Equal bounds mean no change is pending. Otherwise the range widens to cover both places,
  // including any untouched rows between them.
  if (changedFirst_ == changedLast_) {
    changedFirst_ = strikePenY_;
    changedLast_ = strikePenY_ + cellH;
  } else {
    changedFirst_ = std::min(changedFirst_, strikePenY_);
    changedLast_ = std::max(changedLast_, strikePenY_ + cellH);
  }
  strikePenX_ += cellW + 1;
  strikeRowHeight_ = std::max(strikeRowHeight_, cellH);
  return g;
}

// Taking the range also resets it, so the caller has to upload these rows or they are not reported
// again.
std::pair<int, int> FontAtlas::TakeChangedStrikeRows() {
  std::pair<int, int> rows{changedFirst_, changedLast_};
  changedFirst_ = changedLast_ = 0;
  return rows;
}

// Does nothing until a glyph has been refused for lack of room. Clearing drops every strike, so
// the whole atlas is reported as changed, replacing any narrower pending range.
void FontAtlas::MakeRoomForStrikes() {
  if (!strikesFull_) return;
  strikes_.clear();
  std::fill(strikePixels_.begin(), strikePixels_.end(), 0);
  strikePenX_ = strikePenY_ = 1;
  strikeRowHeight_ = 0;
  strikesFull_ = false;
  changedFirst_ = 0;
  changedLast_ = kStrikeAtlasSize;
}

// At 21 pixels k is 0.5, so a baked advance of 20 adds 10. Line breaks get no special treatment,
// so the text should be a single line.
float FontAtlas::MeasureLine(std::string_view utf8, float pixelSize, bool bold) const {
  const FontFace& f = face(bold);
  float k = pixelSize / kBakeSize, width = 0;
  uint32_t previous = 0;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (previous) width += f.Kerning(previous, cp) * k;
    width += f.Find(cp).advance * k;
    previous = cp;
  }
  return width;
}

std::vector<std::string> FontAtlas::Wrap(std::string_view text, float pixelSize, bool bold,
                                         float maxWidth) const {
  std::vector<std::string> lines;
  size_t start = 0;
  // One pass per paragraph. Empty text gives one empty line, and a final line break adds an empty
  // line at the end.
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view paragraph =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // A maxWidth of zero or less turns wrapping off and leaves only the explicit breaks.
    if (maxWidth <= 0 || MeasureLine(paragraph, pixelSize, bold) <= maxWidth) {
      lines.emplace_back(paragraph);
    } else {
      std::string line;
      size_t i = 0;
      // The bound includes the end of the paragraph, so a trailing space yields one last empty
      // word instead of being skipped.
      while (i <= paragraph.size()) {
        size_t space = paragraph.find(' ', i);
        std::string_view word =
            paragraph.substr(i, space == std::string_view::npos ? std::string_view::npos : space - i);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // An empty word on an empty line is accepted, which drops leading spaces in a paragraph
        // that needs wrapping.
        if (MeasureLine(candidate, pixelSize, bold) <= maxWidth || (line.empty() && word.empty())) {
          line = candidate;
        } else {
          if (!line.empty()) lines.push_back(line);
          line = std::string(word);
          // A word longer than the line: cut it between characters.
          while (MeasureLine(line, pixelSize, bold) > maxWidth && line.size() > 1) {
            std::vector<uint32_t> cps = DecodeUtf8(line);
            std::string head;
            size_t taken = 0;
            // Re-encodes the characters one at a time, so a cut never falls inside a multi-byte
            // sequence.
            for (uint32_t cp : cps) {
              std::string next = head;
              if (cp < 0x80) {
                next += static_cast<char>(cp);
              } else if (cp < 0x800) {
                next += static_cast<char>(0xC0 | (cp >> 6));
                next += static_cast<char>(0x80 | (cp & 0x3F));
              } else if (cp < 0x10000) {
                next += static_cast<char>(0xE0 | (cp >> 12));
                next += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                next += static_cast<char>(0x80 | (cp & 0x3F));
              } else {
                next += static_cast<char>(0xF0 | (cp >> 18));
                next += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                next += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                next += static_cast<char>(0x80 | (cp & 0x3F));
              }
              // The first character is taken even if it is too wide by itself; otherwise the loop
              // would make no progress.
              if (taken > 0 && MeasureLine(next, pixelSize, bold) > maxWidth) break;
              head = next;
              ++taken;
            }
            // Nothing is left to split off, as with a single character wider than the line.
            if (head.size() >= line.size()) break;
            lines.push_back(head);
            // The remainder becomes the current line, so the next word can still join it.
            line = line.substr(head.size());
          }
        }
        if (space == std::string_view::npos) break;
        i = space + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace engine

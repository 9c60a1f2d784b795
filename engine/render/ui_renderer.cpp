/*
 * Turns the UI tree and the debug GUI's items into textured quads and draws them with one shader
 * program. A pass runs from BeginPass, which sets the GL state and texture units, to EndPass,
 * which sends what is left. In between, the shape, sprite and text methods append vertices to one
 * shared batch, and Flush uploads and draws it when the sprite texture changes. Draw order is
 * therefore push order, and nothing may change the bound sprite without flushing first. Init must
 * succeed before either kind of pass, and sprite textures are painted on first use and then kept.
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/graphics/sprite_recipes.h"
#include "engine/input/input_module.h"
#include "engine/render/gl_api.h"
#include "engine/render/ui_shaders.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_module.h"

#ifndef SORTSMASH_FONT_DIR
#define SORTSMASH_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace engine {

namespace {

// The mode travels in the last float of each vertex, so rects, text and sprites can sit in one
// batch without a change of program.
constexpr int kModeSprite = 0, kModeText = 1, kModeRect = 2, kModeSoft = 3, kModeStrike = 4;

// Alpha is left alone. Brightening stops at 1: 0.8 scaled by 1.06 gives 0.848, but a channel
// already at 1 does not change.
Color Scaled(Color c, float k) {
  return {Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k), c.a};
}
// The weights add up to 1, so a grey keeps its own value and white gives 1.
float Luminance(Color c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}
bool IsPlainWhite(Color c) {
  return c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
}

// A rect thinner than 2 * d comes out with a negative size, which RoundRect skips.
ScreenRect Inset(const ScreenRect& r, float d) {
  return {r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d};
}

// The first `count` code points of a UTF-8 string.
std::string Prefix(const std::string& s, int count) {
  size_t i = 0;
  for (int n = 0; n < count && i < s.size(); ++n) {
    // Steps over the lead byte, then over its continuation bytes (10xxxxxx), so a character is
    // never cut in half. For the bytes 61 C3 A9 and a count of 2, i goes 0, 1, 3. A count past the
    // end gives the whole string, zero or less an empty one.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

// The nearest Selectable on this object or above it.
Selectable* OwningSelectable(GameObject& o) {
  // The search starts at the object itself, so a caption finds its widget whether it sits on the
  // widget or somewhere below it.
  for (Transform* t = &o.transform(); t; t = t->parent())
    if (auto* s = t->gameObject().GetComponent<Selectable>()) return s;
  return nullptr;
}

}  // namespace

// Scales about the pivot first and turns second; the other order would skew shapes with unequal
// scales. With pivot (10, 10), scale 2 and a quarter turn, (12, 10) becomes the offset (4, 0),
// then (0, 4), and lands on (10, 14).
Vector2 UIRenderer::Xform::Apply(Vector2 p) const {
  Vector2 d{(p.x - pivot.x) * scale.x, (p.y - pivot.y) * scale.y};
  if (radians == 0) return pivot + d;
  float c = std::cos(radians), s = std::sin(radians);
  return pivot + Vector2{d.x * c - d.y * s, d.x * s + d.y * c};
}

// The GL context must still be current here, since these calls act on whichever context is.
UIRenderer::~UIRenderer() {
  for (auto& [name, tex] : sprites_) glDeleteTextures(1, &tex);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
  if (strikeTexture_) glDeleteTextures(1, &strikeTexture_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
}

// The font comes first because both atlas textures take their size and pixels from it. On failure
// `error` holds the reason and no texture or buffer has been created yet.
bool UIRenderer::Init(std::string& error) {
  if (!font_.Load(SORTSMASH_FONT_DIR, error)) return false;
  if (!program_.Build("ui", ui_shaders::kVertex, ui_shaders::kFragment)) {
    error = "the UI shader does not build";
    return false;
  }
  glGenTextures(1, &atlasTexture_);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  // Rows are tightly packed, one byte per pixel. With GL's default alignment of 4, a width that is
  // not a multiple of 4 would shear the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               font_.pixels().data());
  // There are no mipmaps here, and GL's default minifying filter needs them: without this line the
  // texture would be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The strike atlas has two bytes per pixel and gets its full size now; UploadStrikes later
  // replaces only rows within it.
  glGenTextures(1, &strikeTexture_);
  glBindTexture(GL_TEXTURE_2D, strikeTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, FontAtlas::kStrikeAtlasSize, FontAtlas::kStrikeAtlasSize, 0, GL_RG,
               GL_UNSIGNED_BYTE, font_.strikePixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // The buffer has to be bound before the attribute pointers are set, because each pointer call
  // records the current buffer in the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, r)));
  glEnableVertexAttribArray(3);
  // Four per-quad parameters, equal at all corners: half width, half height, radius and mode for
  // rects. Text uses the first one as its outline flag.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, p0)));
  glBindVertexArray(0);
  return true;
}

// Paints a sprite the first time its name is asked for and returns the cached texture afterwards,
// so a recipe is consulted once per name. Creating one rebinds texture unit 0, which is harmless
// to a pending batch because Flush binds boundSprite_ again.
unsigned UIRenderer::SpriteTexture(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  static const SpriteRecipes none;  // for an engine the game has given no sprites: every one a tile
  Engine* engine = Engine::Current();
  const SpriteRecipes* recipes = engine ? engine->FindModule<SpriteRecipes>() : nullptr;
  SpriteImage img = (recipes ? *recipes : none).Paint(name);
  unsigned tex = 0;
  glGenTextures(1, &tex);
  glActiveTexture(GL_TEXTURE0);  // the sprites' unit: the font atlases stay bound to theirs
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img.rgba.data());
  // The minifying filter below reads the mipmaps, which keep a sprite smooth when it is drawn
  // smaller than it was painted.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  sprites_.emplace(name, tex);
  return tex;
}

// The corners must go round the quad in order: it is split along the 0-2 diagonal into two
// triangles, six vertices in all.
void UIRenderer::Push(const Vertex (&q)[4]) {
  batch_.insert(batch_.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

void UIRenderer::UploadStrikes() {
  // The range is half open: rows 10 to 14 send four rows, and equal ends mean nothing changed.
  // Whole rows are sent, so the source needs no stride setting.
  auto [first, last] = font_.TakeChangedStrikeRows();
  if (first >= last) return;
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, strikeTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const size_t rowBytes = static_cast<size_t>(FontAtlas::kStrikeAtlasSize) * 2;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, FontAtlas::kStrikeAtlasSize, last - first, GL_RG,
                  GL_UNSIGNED_BYTE, font_.strikePixels().data() + rowBytes * first);
}

// Draws the batch with boundSprite_ for all of its sprites. An empty batch costs no draw call, and
// any new strikes then wait for the next flush that has vertices.
void UIRenderer::Flush() {
  if (batch_.empty()) return;
  UploadStrikes();  // glyphs baked while this batch was made
  // UploadStrikes may have left unit 2 active, and binding the sprite there would replace the
  // strike atlas.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, boundSprite_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Fresh storage for each flush, so the driver need not wait for an earlier draw that still reads
  // the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  ++drawCalls_;
  batch_.clear();
}

// The texture coordinates of a rect are pixel offsets from its centre, taken before the transform,
// so the rounded shape turns and scales with the quad. The two colours blend from the bottom edge
// to the top.
void UIRenderer::RoundRect(const ScreenRect& r, float radius, Color top, Color bottom, const Xform& xf,
                           bool soft) {
  if (r.width <= 0 || r.height <= 0) return;
  float hw = r.width / 2, hh = r.height / 2;
  // At most half the shorter side: a radius of 30 on a 200 by 40 rect becomes 20, a pill. Callers
  // may also pass a negative radius, which becomes 0. The size check above keeps the clamp's upper
  // bound positive.
  radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  // A soft rect of radius 20 grows by 14 pixels on each side, a hard one by 1.
  float grow = soft ? radius * 0.6f + 2 : 1;  // room for the soft edge and anti-aliasing
  Vector2 c = r.center();
  float mode = soft ? kModeSoft : kModeRect;
  auto v = [&](float dx, float dy, Color col) {
    Vector2 p = xf.Apply({c.x + dx, c.y + dy});
    return Vertex{p.x, p.y, dx, dy, col.r, col.g, col.b, col.a, hw, hh, radius, mode};
  };
  Vertex q[4] = {v(-hw - grow, -hh - grow, bottom), v(hw + grow, -hh - grow, bottom),
                 v(hw + grow, hh + grow, top), v(-hw - grow, hh + grow, top)};
  Push(q);
}

// The uv range crops the rect and the picture together, so a partly filled sprite is cut off, not
// squeezed.
void UIRenderer::Sprite(const ScreenRect& r, const std::string& name, Color color, Vector2 uvMin,
                        Vector2 uvMax, const Xform& xf) {
  unsigned tex = SpriteTexture(name);
  if (tex != boundSprite_) {
    // The quads already waiting belong to the old texture, so they must be drawn before
    // boundSprite_ changes.
    Flush();
    boundSprite_ = tex;
  }
  // Sprite rows run from the top, screen y runs up.
  auto v = [&](float x, float y, float u, float w) {
    Vector2 p = xf.Apply({x, y});
    return Vertex{p.x, p.y, u, 1 - w, color.r, color.g, color.b, color.a, 0, 0, 0, kModeSprite};
  };
  // With x 100, width 200 and uvMax.x 0.25, the quad ends at 150 and shows the left quarter of the
  // sprite.
  float x0 = r.x + r.width * uvMin.x, x1 = r.x + r.width * uvMax.x;
  float y0 = r.y + r.height * uvMin.y, y1 = r.y + r.height * uvMax.y;
  Vertex q[4] = {v(x0, y0, uvMin.x, uvMin.y), v(x1, y0, uvMax.x, uvMin.y), v(x1, y1, uvMax.x, uvMax.y),
                 v(x0, y1, uvMin.x, uvMax.y)};
  Push(q);
}

void UIRenderer::RadialSprite(const ScreenRect& r, const std::string& name, Color color, float amount,
                              bool clockwise) {
  // A fan of thin slices from the top, as cooldown rings fill.
  unsigned tex = SpriteTexture(name);
  if (tex != boundSprite_) {
    Flush();
    boundSprite_ = tex;
  }
  const int slices = 48;
  // Rounded up so that the last slice can be a partial one: 0.3 of 48 is 14.4, so 15 slices are
  // drawn and the last ends at exactly 0.3. Zero draws nothing.
  int n = static_cast<int>(std::ceil(amount * slices));
  Vector2 c = r.center();
  // The longer side is more than half the diagonal, so the fan reaches past the corners.
  float radius = std::max(r.width, r.height);
  // The angle is measured from straight up, hence sine for x and cosine for y. A clockwise quarter
  // turn points right.
  auto point = [&](float a) {
    float dir = clockwise ? 1.0f : -1.0f;
    return Vector2{c.x + std::sin(a * dir) * radius, c.y + std::cos(a * dir) * radius};
  };
  auto vert = [&](Vector2 p) {
    float u = (p.x - r.x) / r.width, w = (p.y - r.y) / r.height;
    return Vertex{p.x, p.y, u, 1 - w, color.r, color.g, color.b, color.a, 0, 0, 0, kModeSprite};
  };
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * 3.14159265f * i / slices;
    float a1 = 2 * 3.14159265f * std::min(static_cast<float>(i + 1) / slices, amount);
    Vector2 p0 = point(a0), p1 = point(a1);
    // Each slice is clipped to the rect by the texture's clamp: outside the sprite is clear.
    Vertex tri[4] = {vert(c), vert(p0), vert(p1), vert(p1)};
    // The fourth corner repeats the third, so the second triangle that Push makes has no area.
    Push(tri);
  }
}

float UIRenderer::LineWidth(const std::string& text, float pixelSize, bool bold) const {
  return font_.MeasureLine(text, pixelSize, bold);
}

// Fits the text to the rect, picks strikes or the scaled atlas, then lays out line by line from
// the top. Strikes are glyphs rendered at the final size; the atlas is used for larger text and
// for any strike that is not baked.
void UIRenderer::TextBlock(const std::string& text, const ScreenRect& r, float pixelSize, TextAnchor anchor,
                           bool bold, Color color, bool outline, const Xform& xf) {
  if (text.empty() || pixelSize < 1 || color.a <= 0) return;
  const FontFace& face = font_.face(bold);
  // Wrap to the rect; shrink a little at a time while the block is taller than its rect, so that
  // nothing is cut off.
  std::vector<std::string> lines;
  float size = pixelSize;
  // Breaking out before the size changes keeps `lines` in step with `size`. Height may exceed the
  // rect by 10% and width by 2%. Text that still does not fit stops at the eighth shrink, 0.43 of
  // the requested size, and is drawn anyway.
  for (int i = 0; i < 12; ++i) {
    lines = font_.Wrap(text, size, bold, r.width);
    float height = lines.size() * face.lineHeight() * size / FontAtlas::kBakeSize;
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, LineWidth(l, size, bold));
    if ((height <= r.height * 1.1f && widest <= r.width * 1.02f) || size < pixelSize * 0.45f) break;
    size *= 0.9f;
  }
  // Small text is laid out at the whole size its strike is rendered at, each glyph on whole
  // pixels, so that no stroke falls between two. Rounded to the nearer whole size, or down when
  // the nearer one would spill out of the rect.
  const bool strike = FontAtlas::UsesStrike(size);
  int strikeSize = FontAtlas::StrikeSize(size);
  if (strike && static_cast<float>(strikeSize) != size) {
    const float fitted = size;
    // For a fitted size of 14.6 the first try is 15. If that spills, the second try is 14, which
    // is accepted because it is no larger than the size that came out of the loop above. Each try
    // wraps again, since the line breaks depend on the size.
    for (int attempt = 0; attempt < 2; ++attempt) {
      size = static_cast<float>(strikeSize);
      lines = font_.Wrap(text, size, bold, r.width);
      float widest = 0;
      for (const auto& l : lines) widest = std::max(widest, LineWidth(l, size, bold));
      const float height = lines.size() * face.lineHeight() * size / FontAtlas::kBakeSize;
      if (size <= fitted || (widest <= r.width * 1.02f && height <= r.height * 1.1f)) break;
      strikeSize = std::max(1, static_cast<int>(std::floor(fitted)));
    }
  }
  // Font metrics are in pixels at the bake size; k brings them to the drawn size.
  float k = size / FontAtlas::kBakeSize;
  float lineHeight = face.lineHeight() * k;
  float blockHeight = lineHeight * lines.size();
  // The anchor counts along rows of three from the top left, so 4 gives column 1 and row 1, the
  // middle.
  int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
  // Screen y runs up, so the block starts at its highest edge. A block 30 high centred on y 100
  // starts at 115.
  float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockHeight / 2 : r.y + blockHeight;
  // Keeps the outline inside the rect at the left and right edges; centred lines do not need it.
  float pad = outline ? 2.0f : 0.0f;
  for (size_t li = 0; li < lines.size(); ++li) {
    float width = LineWidth(lines[li], size, bold);
    float x = column == 0 ? r.x + pad : column == 1 ? r.center().x - width / 2 : r.xMax() - width - pad;
    // Half the line gap goes above the line, and each further line sits one line height lower.
    float baseline = top - face.ascent * k - li * lineHeight - face.lineGap * k * 0.5f;
    uint32_t previous = 0;
    for (uint32_t cp : DecodeUtf8(lines[li])) {
      if (previous) x += face.Kerning(previous, cp) * k;
      const Glyph& g = face.Find(cp);
      // Each glyph starts on a whole pixel plus the nearest quarter, rendered for that quarter.
      float px = std::floor(x);
      // For x 10.3 the fraction gives quarter 1. For 10.9 it rounds to 4, which is the next pixel
      // with quarter 0.
      int quarter = static_cast<int>(std::lround((x - px) * 4));
      if (quarter == 4) {
        px += 1;
        quarter = 0;
      }
      // Asking for a strike may bake it now; its pixels reach the GPU in Flush, before the quad
      // that uses them is drawn.
      const StrikeGlyph* sg = strike ? &font_.Strike(bold, strikeSize, cp, quarter) : nullptr;
      if (sg && sg->baked) {
        // A glyph without width, such as a space, pushes no quad but still advances x below.
        if (sg->x1 > sg->x0) {
          // Strike offsets are whole pixels at the final size, so they are not multiplied by k.
          // Rounding the baseline keeps the rows on the pixel grid as long as the transform does
          // not scale or turn the text.
          const float py = std::round(baseline);
          auto v = [&](int gx, int gy, float u, float w) {
            Vector2 p = xf.Apply({px + static_cast<float>(gx), py - static_cast<float>(gy)});
            return Vertex{p.x, p.y, u,          w, color.r, color.g, color.b, color.a, outline ? 1.0f : 0.0f,
                          0,   0,   kModeStrike};
          };
          Vertex q[4] = {v(sg->x0, sg->y1, sg->u0, sg->v1), v(sg->x1, sg->y1, sg->u1, sg->v1),
                         v(sg->x1, sg->y0, sg->u1, sg->v0), v(sg->x0, sg->y0, sg->u0, sg->v0)};
          Push(q);
        }
      } else if (g.x1 > g.x0) {
        // The scaled atlas is filtered, so it uses the exact x and baseline instead of whole
        // pixels.
        auto v = [&](float gx, float gy, float u, float w) {
          Vector2 p = xf.Apply({x + gx * k, baseline - gy * k});
          return Vertex{p.x, p.y, u,        w, color.r, color.g, color.b, color.a, outline ? 1.0f : 0.0f,
                        0,   0,   kModeText};
        };
        Vertex q[4] = {v(g.x0, g.y1, g.u0, g.v1), v(g.x1, g.y1, g.u1, g.v1), v(g.x1, g.y0, g.u1, g.v0),
                       v(g.x0, g.y0, g.u0, g.v0)};
        Push(q);
      }
      // x keeps its fraction and is never snapped, so the rounding of single glyphs does not add
      // up along the line.
      x += g.advance * k;
      previous = cp;
    }
  }
}

// The draw call count restarts here and not in DrawGUI, so a GUI pass that follows adds to the
// same total. The open dropdown goes last, which puts its list above every canvas.
void UIRenderer::Draw(Vector2 viewport) {
  drawCalls_ = 0;
  UIModule* ui = UIModule::Get();
  if (!ui) return;
  BeginPass(viewport);
  for (Canvas* canvas : ui->CanvasesInDrawOrder()) DrawCanvas(*canvas);
  DrawOpenDropdown();
  EndPass();
}

void UIRenderer::DrawGUI(Vector2 viewport, const std::vector<GUIDrawItem>& items) {
  // With no items the GL state is left untouched.
  if (items.empty()) return;
  BeginPass(viewport);
  const Xform none;
  for (const GUIDrawItem& item : items) {
    const float size = static_cast<float>(item.fontSize);
    if (item.kind == GUICommandKind::Label) {
      TextBlock(item.text, item.rect, size, TextAnchor::UpperLeft, false, {1, 1, 1, 1}, true, none);
      continue;
    }
    // Debug buttons look plainer than the game's own: a grey box, darker while held.
    float shade = item.pressed ? 0.25f : item.hovered ? 0.42f : 0.35f;
    RoundRect(item.rect, 4, {shade, shade, shade, 0.9f}, {shade * 0.8f, shade * 0.8f, shade * 0.8f, 0.9f},
              none);
    TextBlock(item.text, Inset(item.rect, 4), size, TextAnchor::MiddleCenter, false, {1, 1, 1, 1}, false,
              none);
  }
  EndPass();
}

void UIRenderer::BeginPass(Vector2 viewport) {
  viewport_ = viewport;
  glViewport(0, 0, static_cast<GLsizei>(viewport.x), static_cast<GLsizei>(viewport.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends as usual, but alpha is added at full weight so that an opaque target stays
  // opaque: 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  glUniform2f(program_.Uniform("uScreen"), viewport.x, viewport.y);
  // These units must match the ones the textures are bound to: 0 for sprites in Flush, 1 for the
  // font atlas and 2 for the strikes below.
  glUniform1i(program_.Uniform("uSprite"), 0);
  glUniform1i(program_.Uniform("uAtlas"), 1);
  glUniform1i(program_.Uniform("uStrikes"), 2);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  // Quads hold strike coordinates, so room may be made only while the batch is empty, as it is
  // here because EndPass flushes.
  font_.MakeRoomForStrikes();  // between frames, when the strikes filled their atlas
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, strikeTexture_);
  // Flush binds boundSprite_ whatever the batch holds, so a pass with only text and rects needs a
  // valid texture too.
  boundSprite_ = SpriteTexture("");
}

// Turns blending off again, but depth testing and face culling stay off for whatever is drawn
// next.
void UIRenderer::EndPass() {
  Flush();
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void UIRenderer::DrawCanvas(Canvas& canvas) {
  UIModule* ui = UIModule::Get();
  float scale = canvas.scaleFactor();
  for (const UIElement& e : ui->DrawElements(canvas)) DrawElement(*e.object, e.screenRect, scale);
}

// Tints the image by its widget's state, cuts it to its fill amount, then draws either its sprite
// or, without one, a shape chosen by the widget's type.
void UIRenderer::DrawImage(Image& image, const ScreenRect& rect, float scale, const Selectable* selectable,
                           const Xform& xf) {
  UIModule* ui = UIModule::Get();
  Color color = image.color;
  bool pressed = false;
  if (selectable) {
    // Disabled wins over pressed, and pressed over hovered. A disabled colour moves 70% towards
    // its own grey, then darkens and fades: pure red becomes about (0.36, 0.12, 0.12) at 0.55 of
    // its alpha.
    if (!selectable->IsInteractable()) {
      float grey = Luminance(color);
      color = Color::Lerp(color, {grey, grey, grey, color.a}, 0.7f);
      color = Scaled(color, 0.8f).WithAlpha(color.a * 0.55f);
    } else if (ui->pressed() == selectable) {
      color = Scaled(color, 0.8f);
      pressed = true;
    } else if (InputModule* in = InputModule::Get(); in && rect.Contains(in->state().mousePosition)) {
      color = Scaled(color, 1.06f);
    }
  }
  if (color.a <= 0.001f) return;

  ScreenRect r = rect;
  Vector2 uvMin{0, 0}, uvMax{1, 1};
  // Linear fills keep the left or bottom part. The radial fill is left out here because it is cut
  // by angle in RadialSprite.
  if (image.type == ImageType::Filled && image.fillMethod != FillMethod::Radial360) {
    float f = image.fillAmount();
    if (image.fillMethod == FillMethod::Horizontal) {
      r.width *= f;
      uvMax.x = f;
    } else {
      r.height *= f;
      uvMax.y = f;
    }
    if (f <= 0) return;
  }

  if (!image.sprite.empty()) {
    if (image.type == ImageType::Filled && image.fillMethod == FillMethod::Radial360) {
      RadialSprite(rect, image.sprite, color, image.fillAmount(), image.fillClockwise);
    } else {
      // Takes the full rect and not the cut one: Sprite applies the uv range to the rect itself,
      // and the fill would otherwise count twice.
      Sprite(rect, image.sprite, color, uvMin, uvMax, xf);
    }
    return;
  }

  // Plain images: widget backgrounds get their widget's look, other panels round their corners
  // unless they fill the screen.
  const float unit = std::max(scale, 0.35f);
  // One pixel of tolerance absorbs rounding in the layout. Such a backdrop keeps square corners,
  // so the scene does not show through at the edges of the screen.
  bool screenSized = rect.width >= viewport_.x - 1 && rect.height >= viewport_.y - 1;
  // The widget is the one on the image's own object, so an icon below a button does not get a
  // button's face. Without a widget the casts give null and the plain panel at the end is drawn.
  if (dynamic_cast<const Button*>(selectable) || dynamic_cast<const Dropdown*>(selectable)) {
    float radius = std::min(22 * unit, r.height * 0.5f);
    // The pressed face sinks 2 units while the shadow stays 5 units below the rest position, so
    // the button seems to move towards it.
    ScreenRect face = pressed ? ScreenRect{r.x, r.y - 2 * unit, r.width, r.height} : r;
    RoundRect({r.x, r.y - 5 * unit, r.width, r.height}, radius, {0, 0, 0, 0.35f * color.a},
              {0, 0, 0, 0.35f * color.a}, xf, true);
    Color top = Scaled(color, 1.0f), bottom = Scaled(color, IsPlainWhite(image.color) ? 0.86f : 0.78f);
    RoundRect(face, radius, top, bottom, xf);
    // A highlight over the upper half, fading to clear at the middle of the face.
    RoundRect({face.x + 3 * unit, face.center().y, face.width - 6 * unit, face.height / 2 - 3 * unit},
              radius * 0.8f, {1, 1, 1, 0.18f * color.a}, {1, 1, 1, 0.0f}, xf);
  } else if (dynamic_cast<const Slider*>(selectable)) {
    // A track left plain white would hide the white knob, so it gets a dark, translucent colour; a
    // chosen colour is kept.
    Color track = IsPlainWhite(image.color) ? Color{0.05f, 0.07f, 0.1f, 0.55f * color.a} : color;
    RoundRect(r, r.height * 0.5f, track, track, xf);
  } else if (auto* field = dynamic_cast<const InputField*>(selectable)) {
    float radius = std::min(14 * unit, r.height * 0.5f);
    Color border =
        field->isFocused() ? Color{0.2f, 0.55f, 1.0f, color.a} : Color{0.55f, 0.58f, 0.64f, color.a};
    RoundRect(r, radius, border, border, xf);
    // The border is the part of the larger rect that this smaller one leaves uncovered: 4 units
    // with focus, 2 without.
    RoundRect(Inset(r, (field->isFocused() ? 4 : 2) * unit), radius - 2 * unit, color, Scaled(color, 0.95f),
              xf);
  } else {
    float radius = screenSized ? 0.0f : std::min(18 * unit, std::min(r.width, r.height) * 0.25f);
    if (image.type == ImageType::Filled) radius = std::min(radius, r.height * 0.5f);
    RoundRect(r, radius, color, color, xf);
  }
}

// Draws one object in layers: image, text, then the parts specific to an input field, slider or
// dropdown. Later layers cover earlier ones, and all share the object's transform.
void UIRenderer::DrawElement(GameObject& object, const ScreenRect& rect, float scale) {
  // The object's own scale and turn, as cue animations and spinners set them.
  Xform xf;
  auto* rt = object.GetComponent<RectTransform>();
  Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
  xf.pivot = {rect.x + rect.width * pivot.x, rect.y + rect.height * pivot.y};
  // Multiplies the scales up the tree, so a child at 1.2 under a parent at 0.5 is drawn at 0.6.
  // The root canvas's own scale is included before the loop stops.
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    Vector3 s = t->localScale();
    xf.scale = {xf.scale.x * s.x, xf.scale.y * s.y};
    if (t->gameObject().GetComponent<Canvas>() && t->gameObject().GetComponent<Canvas>()->isRootCanvas())
      break;
  }
  xf.radians = object.transform().rotation().EulerAngles().z * kDegToRad;
  // Zero on either axis leaves no area, so the object is hidden.
  if (xf.scale.x == 0 || xf.scale.y == 0) return;

  // Images take their look from a widget on the same object only, while text below follows the
  // nearest widget above it too.
  Selectable* own = object.GetComponent<Selectable>();
  if (Image* image = object.GetComponent<Image>(); image && image->isActiveAndEnabled())
    DrawImage(*image, rect, scale, own, xf);

  // The floor keeps borders and margins visible on a small canvas: at scale 0.2, 6 units are 2.1
  // pixels instead of 1.2.
  const float unit = std::max(scale, 0.35f);
  if (Text* text = object.GetComponent<Text>(); text && text->isActiveAndEnabled()) {
    Selectable* owner = OwningSelectable(object);
    Color c = text->color;
    if (owner && !owner->IsInteractable()) c = c.WithAlpha(c.a * 0.5f);
    // Only bright text outside widgets gets the outline, as it may lie on any background.
    bool outline = !owner && Luminance(c) > 0.35f;
    ScreenRect box = rect;
    if (owner && !dynamic_cast<Dropdown*>(owner)) box = Inset(rect, 6 * unit);
    if (dynamic_cast<Dropdown*>(owner))
      box = {rect.x + 14 * unit, rect.y, rect.width - 54 * unit, rect.height};
    // The caption sinks by the same 2 units as the pressed button face.
    if (owner && UIModule::Get()->pressed() == owner) box.y -= 2 * unit;
    // Button captions read as buttons in bold, as mobile games set them.
    bool bold = text->bold || dynamic_cast<Button*>(owner) != nullptr;
    TextBlock(text->text, box, text->fontSize * scale, text->alignment, bold, c, outline, xf);
  }

  if (auto* field = dynamic_cast<InputField*>(own); field && field->isActiveAndEnabled()) {
    ScreenRect box{rect.x + 18 * unit, rect.y, rect.width - 36 * unit, rect.height};
    float px = std::min(rect.height * 0.45f, 40 * unit);
    bool placeholder = field->showsPlaceholder();
    std::string shown = placeholder ? field->placeholder : field->displayText();
    // Long text scrolls so the caret stays in view.
    float caretX = LineWidth(Prefix(field->displayText(), field->caretPosition()), px, false);
    // How far the caret runs past the right edge of the box; zero while the text before it fits.
    float shift = std::max(0.0f, caretX - box.width);
    Color ink = placeholder ? Color{0.5f, 0.52f, 0.56f, 1} : Color{0.08f, 0.09f, 0.12f, 1};
    if (!field->IsInteractable()) ink = ink.WithAlpha(0.5f);
    if (!placeholder && shift > 0) {
      // Draw from the caret backwards: keep the tail that fits.
      std::string tail = field->displayText();
      // Counts the leading characters to leave out until the caret fits. With characters 10 wide,
      // the caret at 130 and a box of 100, three are dropped. The count stops at the caret, so a
      // very narrow box cannot push it out of the string.
      int drop = 0;
      while (LineWidth(Prefix(tail, field->caretPosition()), px, false) -
                     LineWidth(Prefix(tail, drop), px, false) >
                 box.width &&
             drop < field->caretPosition())
        ++drop;
      // `drop` counts characters and substr wants bytes, so the prefix is measured in bytes first.
      std::string visible = tail.substr(Prefix(tail, drop).size());
      // Four times the box width keeps a line that is a little too long from wrapping or
      // shrinking.
      TextBlock(visible, {box.x, box.y, box.width * 4, box.height}, px, TextAnchor::MiddleLeft, false, ink,
                false, xf);
      // The caret is measured again within the visible tail, and the shift is cleared because the
      // dropped characters already account for it.
      caretX = LineWidth(Prefix(visible, field->caretPosition() - drop), px, false);
      shift = 0;
    } else {
      TextBlock(shown, {box.x, box.y, box.width * 4, box.height}, px, TextAnchor::MiddleLeft, false, ink,
                false, xf);
    }
    if (placeholder) caretX = 0;
    Engine* e = Engine::Current();
    double t = e ? e->time().realtimeSinceStartup : 0;
    // The caret shows for the first 0.6 of each second. Without an engine the time stays 0, so it
    // is always lit.
    if (field->isFocused() && std::fmod(t, 1.0) < 0.6) {
      float h = px * 1.15f;
      RoundRect({box.x + caretX - shift, rect.center().y - h / 2, 2.5f * unit, h}, 0, {0.15f, 0.45f, 1, 1},
                {0.15f, 0.45f, 1, 1}, xf);
    }
  }

  if (auto* slider = dynamic_cast<Slider*>(own);
      slider && slider->isActiveAndEnabled() && object.transform().childCount() == 0) {
    // A bare slider draws its own fill and handle; one with children shows its value through them.
    float v = slider->value();
    bool horizontal = slider->direction == SliderDirection::LeftToRight ||
                      slider->direction == SliderDirection::RightToLeft;
    bool reversed = slider->direction == SliderDirection::RightToLeft ||
                    slider->direction == SliderDirection::TopToBottom;
    ScreenRect fill = rect;
    if (horizontal) {
      fill.width *= v;
      // A reversed slider fills from the far end. For x 0, width 200 and value 0.25 the fill
      // covers 150 to 200, and the knob sits at 150, its moving edge.
      if (reversed) fill.x = rect.xMax() - fill.width;
    } else {
      fill.height *= v;
      if (reversed) fill.y = rect.yMax() - fill.height;
    }
    Color accent{0.2f, 0.7f, 0.4f, slider->IsInteractable() ? 1.0f : 0.5f};
    RoundRect(fill, std::min(fill.width, fill.height) * 0.5f, accent, Scaled(accent, 0.85f), xf);
    // Half again as thick as the track, so the knob stands out on both sides.
    float knob = std::min(rect.width, rect.height) * 1.5f;
    Vector2 at = horizontal ? Vector2{reversed ? fill.x : fill.xMax(), rect.center().y}
                            : Vector2{rect.center().x, reversed ? fill.y : fill.yMax()};
    RoundRect({at.x - knob / 2, at.y - knob / 2 - 2 * unit, knob, knob}, knob / 2, {0, 0, 0, 0.3f},
              {0, 0, 0, 0.3f}, xf, true);
    RoundRect({at.x - knob / 2, at.y - knob / 2, knob, knob}, knob / 2, {1, 1, 1, 1}, {0.88f, 0.9f, 0.93f, 1},
              xf);
  }

  if (auto* dropdown = dynamic_cast<Dropdown*>(own); dropdown && dropdown->isActiveAndEnabled()) {
    Color ink{0.15f, 0.17f, 0.22f, dropdown->IsInteractable() ? 1.0f : 0.5f};
    TextBlock(dropdown->isExpanded() ? "\u25B2" : "\u25BC",
              {rect.xMax() - 48 * unit, rect.y, 36 * unit, rect.height},
              std::min(rect.height * 0.4f, 28 * unit), TextAnchor::MiddleCenter, false, ink, false, xf);
  }
}

void UIRenderer::DrawOpenDropdown() {
  UIModule* ui = UIModule::Get();
  Dropdown* d = ui->openDropdown();
  // An open list without options has no first or last row to measure, so nothing is drawn.
  if (!d || !d->isExpanded() || d->options().empty()) return;
  Canvas* canvas = nullptr;
  if (auto* rt = d->GetComponent<RectTransform>()) canvas = rt->canvas();
  float unit = std::max(canvas ? canvas->scaleFactor() : 1.0f, 0.35f);
  Xform none;
  ScreenRect first = d->OptionScreenRect(0);
  ScreenRect last = d->OptionScreenRect(static_cast<int>(d->options().size()) - 1);
  // Covers both end rows whether the list opens up or down. With rows 40 high at y 300 and 180,
  // the panel starts at 180 and is 160 high.
  ScreenRect all{first.x, std::min(first.y, last.y), first.width, std::fabs(first.y - last.y) + first.height};
  RoundRect({all.x, all.y - 6 * unit, all.width, all.height}, 12 * unit, {0, 0, 0, 0.4f}, {0, 0, 0, 0.4f},
            none, true);
  RoundRect(all, 12 * unit, {1, 1, 1, 1}, {0.95f, 0.96f, 0.98f, 1}, none);
  InputModule* in = InputModule::Get();
  // Without input the point lies off the screen, so no row on it lights up.
  Vector2 mouse = in ? in->state().mousePosition : Vector2{-1, -1};
  for (int i = 0; i < static_cast<int>(d->options().size()); ++i) {
    ScreenRect row = d->OptionScreenRect(i);
    // The chosen row keeps its own tint even under the mouse.
    if (i == d->value()) {
      RoundRect(Inset(row, 3 * unit), 10 * unit, {0.85f, 0.92f, 1, 1}, {0.85f, 0.92f, 1, 1}, none);
    } else if (row.Contains(mouse)) {
      RoundRect(Inset(row, 3 * unit), 10 * unit, {0.93f, 0.95f, 0.98f, 1}, {0.93f, 0.95f, 0.98f, 1}, none);
    }
    float px = std::min(row.height * 0.45f, 36 * unit);
    // The text starts at 44 units, clear of the tick's column, which ends at 40.
    TextBlock(d->options()[i], {row.x + 44 * unit, row.y, row.width - 56 * unit, row.height}, px,
              TextAnchor::MiddleLeft, false, {0.1f, 0.11f, 0.15f, 1}, false, none);
    if (i == d->value())
      TextBlock("\u2713", {row.x + 10 * unit, row.y, 30 * unit, row.height}, px, TextAnchor::MiddleCenter,
                true, {0.15f, 0.45f, 0.95f, 1}, false, none);
  }
}

}  // namespace engine

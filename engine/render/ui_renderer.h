// Draws the engine's canvases over the 3D view: images (sprites painted from the engine's
// SpriteRecipes, plain panels), texts in DejaVu (small ones from glyphs rendered at their own
// pixel size, large ones from the distance atlas) with an outline where they lie over the scene,
// buttons with pressed, hover and disabled looks, sliders, input fields with their caret, dropdowns
// and their open lists. All of it is laid out by the UI module; this only paints what DrawElements
// gives, in its order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/font_atlas.h"
#include "engine/render/gl_program.h"
#include "engine/render/gui_overlay.h"
#include "engine/ui/screen_rect.h"
#include "engine/ui/text.h"

namespace engine {

class Canvas;
class GameObject;
class Image;
class Selectable;

class UIRenderer {
 public:
  UIRenderer() = default;
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  bool Init(std::string& error);
  void Draw(Vector2 viewportPixels);
  // The immediate-mode GUI's labels and buttons, over everything else.
  void DrawGUI(Vector2 viewportPixels, const std::vector<GUIDrawItem>& items);
  int lastDrawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
    float p0, p1, p2, mode;
  };
  struct Xform {  // a scale about a pivot, then a turn about it, in screen pixels
    Vector2 pivot;
    Vector2 scale{1, 1};
    float radians = 0;
    Vector2 Apply(Vector2 p) const;
  };

  void BeginPass(Vector2 viewportPixels);
  void EndPass();
  void DrawCanvas(Canvas& canvas);
  void DrawElement(GameObject& object, const ScreenRect& rect, float scale);
  void DrawImage(Image& image, const ScreenRect& rect, float scale, const Selectable* selectable,
                 const Xform& xf);
  void DrawOpenDropdown();

  void RoundRect(const ScreenRect& r, float radius, Color top, Color bottom, const Xform& xf,
                 bool soft = false);
  void Sprite(const ScreenRect& r, const std::string& name, Color color, Vector2 uvMin, Vector2 uvMax,
              const Xform& xf);
  void RadialSprite(const ScreenRect& r, const std::string& name, Color color, float amount, bool clockwise);
  void TextBlock(const std::string& text, const ScreenRect& r, float pixelSize, TextAnchor anchor, bool bold,
                 Color color, bool outline, const Xform& xf);
  float LineWidth(const std::string& text, float pixelSize, bool bold) const;
  void Push(const Vertex (&quad)[4]);
  void Flush();
  void UploadStrikes();
  unsigned SpriteTexture(const std::string& name);

  GlProgram program_;
  FontAtlas font_;
  unsigned atlasTexture_ = 0, strikeTexture_ = 0, vao_ = 0, vbo_ = 0;
  std::map<std::string, unsigned> sprites_;
  unsigned boundSprite_ = 0;
  std::vector<Vertex> batch_;
  Vector2 viewport_;
  int drawCalls_ = 0;
};

}  // namespace engine

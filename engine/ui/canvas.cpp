/*
 * Turns the engine's screen size into a scale and a rect in canvas units, finds the outermost
 * canvas by walking up the parents, and keeps the canvas registered with the UI module while it is
 * enabled.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/ui_module.h"

namespace engine {

float Canvas::scaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize)
    return (std::isfinite(constantScaleFactor) && constantScaleFactor > 0) ? constantScaleFactor : 1.0f;
  Engine* e = Engine::Current();
  if (!e) return 1.0f;
  Vector2 screen = e->screenSize();
  if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  // Mixing in log space keeps a 2x wider and 2x shorter screen at scale 1 for match 0.5.
  float logWidth = std::log2(screen.x / referenceResolution.x);
  // With a 1920x1080 reference, a 3840x1080 screen gives logs 1 and 0; match 0.5 mixes them to
  // 0.5, so the scale is about 1.41.
  float logHeight = std::log2(screen.y / referenceResolution.y);
  float match = std::isfinite(matchWidthOrHeight) ? Clamp01(matchWidthOrHeight) : 0.5f;
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

ScreenRect Canvas::canvasRect() const {
  Engine* e = Engine::Current();
  Vector2 screen = e ? e->screenSize() : Vector2{};
  float s = scaleFactor();
  // Dividing by the scale gives canvas units: 3840 pixels at scale 2 are 1920 units.
  return {0, 0, screen.x / s, screen.y / s};
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

void Canvas::OnEnable() {
  if (UIModule* ui = UIModule::Get()) {
    // A new number is taken on each enable, before AddCanvas, so the canvas is already renumbered
    // when the module receives it.
    enableOrder_ = ui->NextEnableOrder();
    ui->AddCanvas(*this);
  }
}

void Canvas::OnDisable() {
  if (UIModule* ui = UIModule::Get()) ui->RemoveCanvas(*this);
}

}  // namespace engine

/*
 * Show and Hide update the screen's record and its object's active state first, then move the
 * rectangle and run the callback, all within the call. The animation steps are virtual, so a
 * derived screen can replace them alone.
 */
#include "game/ui/ui_base_screen.h"

#include <optional>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace game {

engine::Vector2 UIBaseScreen::OutOfBounds() {
  // Kept after the first call, so a later change of screen size doesn't move it; the fallback size
  // gives (5120, 2880).
  static std::optional<engine::Vector2> parked;
  if (!parked) {
    engine::Vector2 screen =
        engine::Engine::Current() ? engine::Engine::Current()->screenSize() : engine::Vector2{1280, 720};
    parked = engine::Vector2{4 * screen.x, 4 * screen.y};
  }
  return *parked;
}

engine::RectTransform* UIBaseScreen::RectTransform() const {
  return GetComponent<engine::RectTransform>();
}

void UIBaseScreen::SetVisibility(bool isVisible) {
  SetIsVisible(isVisible);
  gameObject().SetActive(isVisible);
}

void UIBaseScreen::Show(Action onComplete) {
  SetVisibility(true);
  ShowAnimation(std::move(onComplete));
}

void UIBaseScreen::Hide(Action onComplete) {
  // The object is already inactive when the rectangle moves and onComplete runs.
  SetVisibility(false);
  HideAnimation(std::move(onComplete));
}

void UIBaseScreen::ShowAnimation(Action onComplete) {
  if (auto* rect = RectTransform()) rect->anchoredPosition = {0, 0};
  if (onComplete) onComplete();
}

void UIBaseScreen::HideAnimation(Action onComplete) {
  if (auto* rect = RectTransform()) rect->anchoredPosition = OutOfBounds();
  if (onComplete) onComplete();
}

}  // namespace game

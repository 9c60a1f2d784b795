// Base of every screen: shown by activating its object and placing its rectangle at the anchor,
// hidden by deactivating it and parking the rectangle far off screen. Also used on its own as a
// plain panel.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class RectTransform;
}

namespace game {

class UIBaseScreen : public engine::Component {
 public:
  using Action = std::function<void()>;

  // Where hidden screens are parked: four screens' width and height away, measured once.
  static engine::Vector2 OutOfBounds();

  // The screen's own record of being shown; true from creation, whatever the object's state.
  virtual bool IsVisible() const { return isVisible_; }
  virtual void SetVisibility(bool isVisible);
  virtual void Show(Action onComplete = nullptr);
  virtual void Hide(Action onComplete = nullptr);
  // Instantaneous: onComplete runs before these return.
  virtual void ShowAnimation(Action onComplete = nullptr);
  virtual void HideAnimation(Action onComplete = nullptr);

  engine::RectTransform* RectTransform() const;

 protected:
  virtual void SetIsVisible(bool value) { isVisible_ = value; }

 private:
  bool isVisible_ = true;
};

}  // namespace game

// A sprite (by name) or a plain coloured rectangle drawn on a canvas; filled images draw only a
// part of the sprite, as cooldown rings and bars do.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  Image() = default;
  explicit Image(std::string spriteName) : sprite(std::move(spriteName)) {}

  std::string sprite;  // empty: a plain rectangle of `color`
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  bool fillClockwise = true;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to [0, 1]

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine

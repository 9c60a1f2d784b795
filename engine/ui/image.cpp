/*
 * Stores an image's fill fraction, keeping the old one when given NaN.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

void Image::SetFillAmount(float amount) {
  if (std::isnan(amount)) return;
  fillAmount_ = Clamp01(amount);
}

}  // namespace engine

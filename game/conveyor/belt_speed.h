// The belt's target speed in units per second, which the belt's drive eases towards: one owner,
// every change logged at debug level.
#pragma once

#include <string_view>

namespace game {

class BeltSpeed {
 public:
  static constexpr float kDefault = 1.0f;

  static float Target() { return target_; }
  static void Set(float unitsPerSecond, std::string_view why);

 private:
  static inline float target_ = kDefault;
};

}  // namespace game

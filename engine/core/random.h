// Seedable random numbers with the engine's range rules: integer Range excludes max,
// float Range includes both ends, Value is in [0, 1].
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);  // returns min when max <= min
  static float Range(float minInclusive, float maxInclusive);
  static float Value();  // [0, 1]
};

}  // namespace engine

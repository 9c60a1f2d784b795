/*
 * Draws all numbers from one shared 64-bit Mersenne Twister, so each call advances the same
 * sequence.
 */
#include "engine/core/random.h"

#include <random>

namespace engine {

namespace {
std::mt19937_64& Generator() {
  // The fixed seed makes runs repeat the same sequence until InitState reseeds it.
  static std::mt19937_64 gen(0x5eed5eedULL);
  return gen;
}
}  // namespace

void Random::InitState(uint64_t seed) {
  Generator().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first because the difference can overflow int: the full int range spans 4294967295.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(Generator()() % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

float Random::Value() {
  // 24 bits of the draw over 2^24 - 1, so both 0 and 1 can come out.
  uint64_t bits = Generator()() >> 40;
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

}  // namespace engine

/*
 * Scales and spins its object purely by the time since it was last enabled, so switching it off
 * and on replays the burst.
 */
#include "game/throwing/smash_burst_pop.h"

#include <algorithm>

#include "engine/core/time.h"

namespace game {

float SmashBurstPop::ScaleAt(float seconds) {
  if (seconds < 0) return 0;
  if (seconds < kGrowSeconds) return 0.35f + (kLargest - 0.35f) * (seconds / kGrowSeconds);
  // At 0.21 s shrink is 0.5, so the scale is 1.4 * 0.75 = 1.05; from 0.35 s on it stays 0.
  const float shrink = (seconds - kGrowSeconds) / kShrinkSeconds;
  return kLargest * std::max(0.0f, 1.0f - shrink * shrink);
}

void SmashBurstPop::OnEnable() {
  startedAt_ = engine::Time::timeAsDouble();
  transform().SetLocalScale({0.35f, 0.35f, 0.35f});
}

void SmashBurstPop::LateUpdate() {
  const float t = static_cast<float>(engine::Time::timeAsDouble() - startedAt_);
  const float s = ScaleAt(t);
  transform().SetLocalScale({s, s, s});
  transform().SetLocalEulerAngles({0, t * kSpin, t * kSpin * 0.4f});
}

}  // namespace game

/*
 * Play only stamps a real-time start; each LateUpdate works out the vignette's alpha and the
 * camera's offset from the time elapsed since then, so playing again in mid-flash restarts the
 * fade. The shaking_ flag records that the camera carries an offset which still has to be cleared.
 */
#include "game/throwing/wrong_hit_flash.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/ui/image.h"

namespace game {

float WrongHitFlash::AlphaAt(float seconds) {
  if (seconds < 0 || seconds >= kSeconds) return 0;
  const float t = seconds / kSeconds;
  // The fade is squared, so it drops fast and then lingers: 0.85 at the start, 0.2125 halfway at
  // 0.2 s.
  return kStrongest * (1.0f - t) * (1.0f - t);
}

void WrongHitFlash::Play() {
  startedAt_ = engine::Time::realtimeAsDouble();
}

bool WrongHitFlash::IsPlaying() const {
  return startedAt_ >= 0 && engine::Time::realtimeAsDouble() - startedAt_ < kSeconds;
}

void WrongHitFlash::Awake() {
  Instance = this;
}

void WrongHitFlash::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  // A flash cut short would otherwise leave the camera displaced.
  if (shaking_)
    if (engine::Camera* camera = engine::Camera::main()) camera->renderOffset = {};
}

void WrongHitFlash::LateUpdate() {
  const float t =
      startedAt_ < 0 ? kSeconds : static_cast<float>(engine::Time::realtimeAsDouble() - startedAt_);
  const float alpha = AlphaAt(t);
  // While shaking_ is set, frames get past this check even at alpha 0, so the offset can be
  // cleared.
  if (alpha <= 0 && !shaking_) return;  // nothing on show
  if (auto* vignette = Vignette.get()) {
    vignette->gameObject().SetActive(alpha > 0);
    vignette->color.a = alpha;
  }
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  if (alpha > 0) {
    const float fade = 1.0f - t / kSeconds;
    camera->renderOffset = {kShakeMetres * fade * std::sin(t * 95.0f),
                            kShakeMetres * 0.6f * fade * std::cos(t * 70.0f), 0};
    shaking_ = true;
  } else if (shaking_) {
    camera->renderOffset = {};
    shaking_ = false;
  }
}

}  // namespace game

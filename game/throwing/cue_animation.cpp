/*
 * Moves and scales a cue over time each time it is enabled, then puts it back and reports the end.
 */
#include "game/throwing/cue_animation.h"

#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "game/throwing/visual_cue_anim_ended.h"

namespace game {

void CueAnimation::OnEnable() {
  // The resting pose is taken once. A cue hidden halfway is still displaced, and capturing again
  // would make that its new base.
  if (!captured_) {
    baseScale_ = transform().localScale();
    auto* rect = GetComponent<engine::RectTransform>();
    basePosition_ = rect ? engine::Vector3{rect->anchoredPosition.x, rect->anchoredPosition.y, 0}
                         : transform().localPosition();
    captured_ = true;
  }
  StartRoutine(Play());
}

void CueAnimation::Place(engine::Vector3 position, engine::Vector3 scale) {
  if (auto* rect = GetComponent<engine::RectTransform>())
    rect->anchoredPosition = {position.x, position.y};
  else
    transform().SetLocalPosition(position);
  transform().SetLocalScale(scale);
}

engine::Routine CueAnimation::Play() {
  const double t0 = engine::Time::timeAsDouble();
  for (;;) {
    // A duration of zero or less counts as finished at once, which also avoids the division.
    float t = duration > 0 ? static_cast<float>((engine::Time::timeAsDouble() - t0) / duration) : 1.0f;
    t = engine::Clamp01(t);
    // Halfway through with the defaults, the cue is 20 units up and at 1.15 times its base scale.
    Place(basePosition_ + engine::Vector3{0, rise * t, 0}, baseScale_ * (1.0f + growth * t));
    if (t >= 1.0f) break;
    co_await engine::NextFrame();
  }
  // The pose is restored before AnimEnded, so whatever that call does finds the cue at rest.
  Place(basePosition_, baseScale_);
  if (auto* ended = GetComponent<VisualCueAnimEnded>()) ended->AnimEnded();
}

}  // namespace game

/*
 * Compares the score with the last one seen in each LateUpdate and turns a difference into a
 * rising, fading text and a pulse of the HUD's score. ScoredAt only notes a world point and its
 * frame; the next change of the score uses it if it is fresh enough, and otherwise appears beside
 * the HUD's score. Show takes a text from Pool and adds it to live_, which LateUpdate animates and
 * empties. Timing uses real time rather than counted frames.
 */
#include "game/session/score_popups.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/session/game_score.h"
#include "game/session/ui_hud.h"

namespace game {

namespace {

using engine::kPi;
const engine::Color kGain{0.45f, 1.0f, 0.45f, 1};
const engine::Color kLoss{1.0f, 0.4f, 0.35f, 1};

}  // namespace

void ScorePopups::ScoredAt(engine::Vector3 world) {
  scoredAt_ = world;
  engine::Engine* e = engine::Engine::Current();
  // Without an engine the frame becomes -100, too old for LateUpdate to accept the point.
  scoredFrame_ = e ? e->time().frameCount : -100;
}

void ScorePopups::Awake() {
  Instance = this;
}

void ScorePopups::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

engine::Vector2 ScorePopups::BesideTheScore() const {
  if (UIHUD* hud = CurrentHud())
    if (engine::Text* score = hud->Score.get()) {
      const engine::ScreenRect r = engine::RectTransform::ScreenRectOf(score->gameObject());
      return {r.x + r.width * 0.45f, r.y};
    }
  const engine::Vector2 screen = engine::Engine::Current()->screenSize();
  return {screen.x * 0.15f, screen.y * 0.85f};
}

// An inactive text is free. With none free, the front of live_ is taken over: entries are appended
// as they start, so the front is the oldest.
void ScorePopups::Show(int delta, engine::Vector2 screenPoint) {
  // The oldest one gives way when every text is in use.
  engine::Text* text = nullptr;
  for (const auto& handle : Pool)
    if (engine::Text* t = handle.get(); t && !t->gameObject().activeSelf()) {
      text = t;
      break;
    }
  if (!text && !live_.empty()) {
    text = live_.front().text.get();
    live_.erase(live_.begin());
  }
  if (!text) return;
  auto* rect = text->GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
  // The floor of 0.01 keeps the division below finite. At a scale of 2, a screen x of 300 becomes
  // 150 canvas units.
  const float scale = canvas ? std::max(canvas->scaleFactor(), 0.01f) : 1.0f;
  // std::to_string writes the minus itself, so only a gain needs a sign added.
  text->text = (delta > 0 ? "+" : "") + std::to_string(delta);
  text->color = delta > 0 ? kGain : kLoss;
  text->gameObject().SetActive(true);
  live_.push_back(
      {engine::Handle<engine::Text>(text), engine::Time::realtimeAsDouble(), screenPoint * (1.0f / scale)});
}

void ScorePopups::LateUpdate() {
  const int score = GameScore::Value();
  // The first frame takes the score as its baseline, so points already there raise no popup.
  if (!seen_) {
    seen_ = true;
    lastScore_ = score;
  }
  if (score != lastScore_) {
    const int delta = score - lastScore_;
    lastScore_ = score;
    engine::Vector2 at = BesideTheScore();
    const long long frame = engine::Engine::Current()->time().frameCount;
    // A point noted in frame 100 still serves in frame 102, but not in 103.
    if (frame - scoredFrame_ <= 2)
      if (engine::Camera* camera = engine::Camera::main()) {
        const engine::Vector3 p = camera->WorldToScreenPoint(scoredAt_ + engine::Vector3{0, 0.08f, 0});
        // A point behind the camera has no usable screen position, so the place beside the score
        // stays.
        if (p.z > 0) at = {p.x, p.y};
      }
    Show(delta, at);
    pulseAt_ = engine::Time::realtimeAsDouble();
  }

  const double now = engine::Time::realtimeAsDouble();
  for (auto it = live_.begin(); it != live_.end();) {
    engine::Text* text = it->text.get();
    const float t = static_cast<float>(now - it->startedAt) / kSeconds;
    if (!text || t >= 1.0f) {
      if (text) text->gameObject().SetActive(false);
      it = live_.erase(it);
      continue;
    }
    // Fast at first, then slowing: at t = 0.5 the text has risen 110 * 0.75 = 82.5 units.
    if (auto* rect = text->GetComponent<engine::RectTransform>())
      rect->anchoredPosition = it->from + engine::Vector2{0, kRise * (1.0f - (1.0f - t) * (1.0f - t))};
    // Starts at 1.6 times its size and shrinks to 1 by t = 0.15.
    const float pop = t < 0.15f ? 1.0f + 0.6f * (1.0f - t / 0.15f) : 1.0f;
    text->transform().SetLocalScale({pop, pop, 1});
    // Opaque for the first half, then fading evenly: 0.5 at t = 0.75.
    text->color.a = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) / 0.5f;
    ++it;
  }

  // The HUD's score grows for a moment and settles.
  if (pulseAt_ < 0) return;
  float s = 1.0f;
  if (now - pulseAt_ < kPulseSeconds) {
    // Half a sine wave: 1 at both ends and 1.3 in the middle, after 0.15 s.
    s += kPulse * std::sin(kPi * static_cast<float>((now - pulseAt_) / kPulseSeconds));
  } else {
    // s is still 1 here, so the write below restores the exact size once before the pulse goes
    // idle.
    pulseAt_ = -1;  // settled
  }
  if (UIHUD* hud = CurrentHud())
    if (engine::Text* label = hud->Score.get()) label->transform().SetLocalScale({s, s, 1});
}

}  // namespace game

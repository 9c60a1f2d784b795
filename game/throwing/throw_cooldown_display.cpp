/*
 * Draws the throw cooldown on a button: a receding veil, a filling ring, a countdown, a pop when
 * throws are allowed again and a shake for a press turned away. AddTo builds the parts,
 * CooldownStarted records when a cooldown began, its length and its kind, and LateUpdate redraws
 * from these. The shooter's CanShoot flag, not the timer, decides whether the button counts as
 * ready; the timer only shapes the progress in between.
 */
#include "game/throwing/throw_cooldown_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_module.h"
#include "game/throwing/shoot_script_multiplayer.h"

namespace game {

namespace {

using engine::kPi;
const engine::Color kNormalRing{1, 1, 1, 0.95f};
const engine::Color kWarningRing{1, 0.3f, 0.25f, 0.95f};

// A throw can happen: nothing blocks taps, and the shooter is listening.
bool ThrowsNow() {
  return ShootScriptMultiplayer::CanShoot();
}

}  // namespace

// The shooter calls this before it looks for a HUD, so the timing is recorded even without one. A
// negative length is stored as 0, which Progress answers with an empty ring.
void ThrowCooldownDisplay::CooldownStarted(float seconds, bool normalThrow) {
  startedAt_ = engine::Time::realtimeAsDouble();
  seconds_ = std::max(seconds, 0.0f);
  normal_ = normalThrow;
}

float ThrowCooldownDisplay::Progress() const {
  if (ThrowsNow()) return 1.0f;
  // Blocked without a timed cooldown, the ring stays empty; this test also keeps the division
  // below away from zero.
  if (startedAt_ < 0 || seconds_ <= 0) return 0.0f;
  const double elapsed = engine::Time::realtimeAsDouble() - startedAt_;
  // Never full while taps are still ignored: full is the promise that the next one throws.
  return std::clamp(static_cast<float>(elapsed / seconds_), 0.0f, 0.97f);
}

bool ThrowCooldownDisplay::IsReady() const {
  return ThrowsNow();
}

ThrowCooldownDisplay& ThrowCooldownDisplay::AddTo(engine::GameObject& button) {
  using engine::UIBuilder;
  using engine::UILayout;
  auto& display = button.AddComponent<ThrowCooldownDisplay>();
  engine::Image& veil =
      UIBuilder::CreateImage(button.transform(), "CooldownVeil", "CooldownVeil", UILayout::Fill());
  veil.type = engine::ImageType::Filled;
  veil.fillMethod = engine::FillMethod::Radial360;
  veil.fillClockwise = false;  // what is left of it runs anticlockwise from the top
  // None of the three parts takes raycasts, so a press still reaches the button under them.
  veil.raycastTarget = false;
  engine::Image& ring =
      UIBuilder::CreateImage(button.transform(), "CooldownRing", "CooldownRing", UILayout::Fill());
  ring.type = engine::ImageType::Filled;
  ring.fillMethod = engine::FillMethod::Radial360;
  ring.raycastTarget = false;
  engine::Text& seconds = UIBuilder::CreateText(button.transform(), "CooldownSeconds", "",
                                                UILayout::Centered({0, 0}, {150, 90}), 58);
  seconds.color = engine::Color::White();
  seconds.bold = true;
  seconds.raycastTarget = false;
  display.Veil = engine::Handle<engine::Image>(veil);
  display.Ring = engine::Handle<engine::Image>(ring);
  display.Seconds = engine::Handle<engine::Text>(seconds);
  veil.gameObject().SetActive(false);
  ring.gameObject().SetActive(false);
  seconds.gameObject().SetActive(false);
  return display;
}

void ThrowCooldownDisplay::Awake() {
  Instance = this;
}

void ThrowCooldownDisplay::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ThrowCooldownDisplay::LateUpdate() {
  const double now = engine::Time::realtimeAsDouble();
  const bool ready = IsReady();
  const float progress = Progress();
  // wasReady_ holds the last frame's answer, so the pop starts only on the change from blocked to
  // ready.
  if (ready && !wasReady_) popAt_ = now;
  // A press that the shooter turns away while the cooldown runs.
  if (!ready && engine::Input::GetMouseButtonDown(0)) {
    engine::UIModule* ui = engine::UIModule::Get();
    // Presses on the HUD are left out, just as in the shooter's own Update.
    if (!(ui && ui->pressed())) shakeAt_ = now;
  }
  wasReady_ = ready;

  if (auto* veil = Veil.get()) {
    veil->gameObject().SetActive(!ready);
    veil->SetFillAmount(1.0f - progress);
  }
  if (auto* ring = Ring.get()) {
    ring->gameObject().SetActive(!ready);
    ring->SetFillAmount(progress);
    ring->color = normal_ ? kNormalRing : kWarningRing;
  }
  if (auto* label = Seconds.get()) {
    // For a 2 s cooldown begun at 10.0, a clock of 11.3 leaves 0.7. A negative start means that
    // none has begun. Below 0.05 the label is hidden, since it would read 0.0s.
    const double left = startedAt_ < 0 ? 0.0 : std::max(0.0, startedAt_ + seconds_ - now);
    label->gameObject().SetActive(!ready && left > 0.05);
    if (left != shownLeft_ || label->text != shownText_) {  // written again only when it changes
      char text[16];
      std::snprintf(text, sizeof text, "%.1fs", left);  // seconds, as the clock shows them
      label->text = text;
      shownLeft_ = left;
      shownText_ = label->text;
    }
  }

  // The pop when it is ready again, and the shake of a tap turned away.
  float scale = 1.0f, turn = 0.0f;
  // Half a sine wave: the scale rises from 1 to 1 + kPopScale midway and is back at 1 when the
  // time is up, so it ends without a jump.
  if (popAt_ >= 0 && now - popAt_ < kPopSeconds)
    scale += kPopScale * std::sin(kPi * static_cast<float>((now - popAt_) / kPopSeconds));
  if (shakeAt_ >= 0 && now - shakeAt_ < kShakeSeconds) {
    const float t = static_cast<float>((now - shakeAt_) / kShakeSeconds);
    // The sine makes three full swings, and the factor 1 - t damps them to nothing by the end.
    turn = kShakeDegrees * std::sin(t * kPi * 6.0f) * (1.0f - t);
  }
  // Once both effects are over, one last write sets scale 1 and turn 0, and the transform is then
  // left alone.
  if (scale != shownScale_ || turn != shownTurn_) {
    transform().SetLocalScale({scale, scale, 1});
    transform().SetLocalEulerAngles({0, 0, turn});
    shownScale_ = scale;
    shownTurn_ = turn;
  }
}

}  // namespace game

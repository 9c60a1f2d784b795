/*
 * Copies game values into the HUD's texts, images, slider and button. Each setter checks its
 * element's handle first, so an element that is missing is skipped and the chain of calls goes on.
 * Two effects last beyond the call that starts them: the cooldown bar runs as a routine, while the
 * reloading panel is counted down in Update.
 */
#include "game/session/ui_hud.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/session/sound_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

UIHUD* CurrentHud() {
  return UIManager::Instance ? UIManager::Instance->HUDScreen.get() : nullptr;
}

namespace {

// The result points into the given vector, so it must be used before that vector changes. The
// first entry with an equal name wins.
const HudPicture* FindPicture(const std::vector<HudPicture>& pictures, const std::string& name) {
  for (const HudPicture& p : pictures)
    if (p.name == name) return &p;
  return nullptr;
}

// A name without a picture clears the sprite, so the thumbnail of an earlier stage does not stay
// on screen.
void ShowPicture(engine::Image* image, const HudPicture* picture) {
  if (!image) return;
  image->sprite = picture ? picture->sprite : std::string();
  image->gameObject().SetActive(true);
}

}  // namespace

UIHUD& UIHUD::SetScoreText(int score) {
  if (auto* t = Score.get()) t->text = "Score " + std::to_string(score);
  return *this;
}

// The longest finite float needs a sign, 39 digits, ".00", "s" and the terminator, 45 characters
// in all, so 48 are enough.
UIHUD& UIHUD::SetTimeText(float time) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2fs", static_cast<double>(time));
  if (auto* t = Time.get()) t->text = buffer;
  return *this;
}

UIHUD& UIHUD::SetLeaveText(int goodPropsLeft, const std::string& goodPropsName) {
  if (auto* t = LeaveText.get()) t->text = "Collect " + std::to_string(goodPropsLeft) + " " + goodPropsName;
  return *this;
}

UIHUD& UIHUD::SetThumbnails(const std::string& goodPropName, const std::string& badPropName) {
  ShowPicture(GoodPropsThumbnail.get(), FindPicture(GoodPropsThumbnails, goodPropName));
  ShowPicture(BadPropsThumbnail.get(), FindPicture(BadPropsThumbnails, badPropName));
  return *this;
}

// Listeners add up: a second call leaves the first action in place, and one press then runs both.
UIHUD& UIHUD::SetPauseButtonAction(Action action) {
  if (auto* b = Pause.get())
    b->onClick.AddListener([action = std::move(action)] {
      if (action) action();
      if (SoundManager::Instance) SoundManager::Instance->PlayButtonClickSound();
    });
  return *this;
}

UIHUD& UIHUD::ShowPauseButton(bool isActive) {
  if (auto* b = Pause.get()) b->gameObject().SetActive(isActive);
  return *this;
}

UIHUD& UIHUD::ChangeSliderFillCollor(bool isNormalThrow) {
  constexpr float kAlpha = 95.0f / 255.0f;
  if (auto* fill = BallThrowCooldownFill.get())
    fill->color = isNormalThrow ? engine::Color{1, 1, 1, kAlpha} : engine::Color{1, 0, 0, kAlpha};
  return *this;
}

UIHUD& UIHUD::PlayCooldownSliderAnimation(float time) {
  // A routine needs an active object; a hidden HUD has no bar to animate.
  if (gameObject().activeInHierarchy()) StartRoutine(CooldownSlider(time));
  return *this;
}

// The bar shows elapsed / time: with time 2, it stands at 0.25 after half a second. A time of zero
// or less never reaches the division, and the bar is hidden after the first wait. The slider is
// fetched again after each wait because it may have gone meanwhile.
engine::Routine UIHUD::CooldownSlider(float time) {
  const double t0 = engine::Time::timeAsDouble();
  if (auto* s = BallThrowCooldown.get()) s->gameObject().SetActive(true);
  for (;;) {
    co_await engine::WaitForEndOfFrame();
    auto elapsed = static_cast<float>(engine::Time::timeAsDouble() - t0);
    auto* slider = BallThrowCooldown.get();
    if (elapsed < time) {
      if (slider) slider->SetValue(elapsed / time);
      continue;
    }
    if (slider) slider->gameObject().SetActive(false);
    co_return;
  }
}

// Of the Update calls that follow, the first lowers the count to 1 and the second to 0, which
// hides the panel. A call during the flash starts the count again at 2.
void UIHUD::PlayReloading() {
  if (auto* panel = ReloadingPanel.get()) panel->SetActive(true);
  engine::Log::Info("At Play Reloading");
  reloadingFramesLeft_ = 2;
}

void UIHUD::Update() {
  if (reloadingFramesLeft_ <= 0) return;
  if (--reloadingFramesLeft_ == 0)
    if (auto* panel = ReloadingPanel.get()) panel->SetActive(false);
}

}  // namespace game

/*
 * Listeners add up on a button, so a second AddClickAction makes a click run both actions; a null
 * button is ignored.
 */
#include "game/ui/screen_button.h"

#include "engine/ui/button.h"
#include "game/session/sound_manager.h"

namespace game {

void PlayButtonClick() {
  if (SoundManager::Instance) SoundManager::Instance->PlayButtonClickSound();
}

void AddClickAction(engine::Button* button, std::function<void()> action) {
  if (!button) return;
  button->onClick.AddListener([action = std::move(action)] {
    if (action) action();
    PlayButtonClick();
  });
}

}  // namespace game

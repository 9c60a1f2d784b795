#include "game/session/sound_manager.h"

namespace game {

void SoundManager::PlayCorrectItemCollectedSound() {}
void SoundManager::PlayIntroSound() {}
void SoundManager::PlayLevelCompletedSound() {}
void SoundManager::PlayConveyorBackgroundSound() {}
void SoundManager::PlayEndSessionBeepSound() {}
void SoundManager::PlayEndSessionSound() {}
void SoundManager::StopConveyorBackgroundSound() {}
void SoundManager::StopEndSessionBeepSound() {}

}  // namespace game

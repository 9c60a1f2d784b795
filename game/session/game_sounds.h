// The game's sound effects and music, synthesized once at start so that no sound files ship.
// Each sound has its own recipe, so every cue is told apart by ear.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"

namespace game {

struct GameSoundClips {
  engine::AudioClipPtr wrongItemCollected;
  engine::AudioClipPtr correctItemCollected;
  engine::AudioClipPtr wrongItemHit;
  engine::AudioClipPtr correctItemHit;
  engine::AudioClipPtr intro;
  engine::AudioClipPtr levelCompleted;
  engine::AudioClipPtr conveyorBackground;  // loops
  engine::AudioClipPtr swipe;
  engine::AudioClipPtr ballThrow;
  engine::AudioClipPtr smashCan;
  engine::AudioClipPtr miss;                      // a ball that lands on nothing: a soft, low puff
  std::vector<engine::AudioClipPtr> glassBreaks;  // variants, drawn at random
  engine::AudioClipPtr endSessionBeep;
  engine::AudioClipPtr endSession;
  engine::AudioClipPtr buttonClick;
  engine::AudioClipPtr backgroundMusic;  // loops
};

// Built on first use and shared afterwards: the recipes are fixed, so the clips never change.
const GameSoundClips& GetGameSoundClips();

}  // namespace game

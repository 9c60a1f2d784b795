// Owns every sound effect and the music of the game; other code asks for a sound by name and
// never touches a sound source. Survives scene loads; a second manager removes itself.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace game {

class SoundManager : public engine::Component {
 public:
  static inline SoundManager* Instance = nullptr;

  // The configured sources, in the order the mute switch walks them.
  struct Sources {
    engine::Handle<engine::AudioSource> WrongItemCollectedSound;
    engine::Handle<engine::AudioSource> CorrectItemCollectedSound;
    engine::Handle<engine::AudioSource> WrongItemHitSound;
    engine::Handle<engine::AudioSource> CorrectItemHitSound;
    engine::Handle<engine::AudioSource> IntroSound;
    engine::Handle<engine::AudioSource> LevelCompletedSound;
    engine::Handle<engine::AudioSource> ConveyorBackgroundSound;
    engine::Handle<engine::AudioSource> SwipeSound;
    engine::Handle<engine::AudioSource> BallThrowSound;
    engine::Handle<engine::AudioSource> SmashCanSound;
    engine::Handle<engine::AudioSource> MissSound;
    std::vector<engine::Handle<engine::AudioSource>> GlassBreakSounds;
    engine::Handle<engine::AudioSource> EndSessionBeepSound;
    engine::Handle<engine::AudioSource> EndSessionSound;
    engine::Handle<engine::AudioSource> ButtonClickSound;
    engine::Handle<engine::AudioSource> BackgroundMusic;
  };

  // Scene configuration: one child object per sound, each with a source playing its synthesized
  // clip. Returns the manager added to `host`.
  static SoundManager& AddTo(engine::GameObject& host);

  void Configure(Sources sources) { sources_ = std::move(sources); }
  const Sources& sources() const { return sources_; }

  virtual void PlayWrongItemCollectedSound();
  virtual void PlayCorrectItemCollectedSound();
  virtual void PlayWrongItemHitSound();
  virtual void PlayCorrectItemHitSound();
  virtual void PlayIntroSound();
  virtual void PlayLevelCompletedSound();
  virtual void PlayConveyorBackgroundSound();
  virtual void PlaySwipeSound();
  virtual void PlayBallThrowSound();
  virtual void PlaySmashCanSound();
  virtual void PlayMissSound();
  virtual void PlayRandomGlassSound();
  virtual void PlayEndSessionBeepSound();  // never restarts a beep under way
  virtual void PlayEndSessionSound();
  virtual void PlayButtonClickSound();
  virtual void PlayBackgroundMusic();

  virtual void StopConveyorBackgroundSound();
  virtual void StopEndSessionBeepSound();
  // Stops the game's effects; the beep, end-of-session, click and music carry on.
  virtual void StopAllSounds();
  // true mutes every source, false unmutes; muted sources go on playing unheard.
  virtual void ChangeSoundStatus(bool status);

  void Awake() override;
  void OnDestroy() override;

 private:
  Sources sources_;
};

}  // namespace game

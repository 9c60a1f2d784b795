/*
 * Gives each game sound its own audio source and plays, stops or mutes it through a stored handle.
 * AddTo builds the sources as child objects of the host and passes them to the manager through
 * Configure; after that the public methods only look up a handle and act on it. Callers reach the
 * manager through the shared Instance pointer, which Awake claims and OnDestroy releases. Looping
 * sounds and one-shot effects take the same path and differ only in the loop flag set when the
 * source is built.
 */
#include "game/session/sound_manager.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/session/game_sounds.h"

namespace game {

namespace {

using SourceHandle = engine::Handle<engine::AudioSource>;

// A handle whose get returns null is skipped, so a sound that was not configured, or whose source
// has gone, is silently left out. StopSource and MuteSource follow the same rule.
void PlayFromStart(const SourceHandle& source) {
  if (auto* s = source.get()) s->Play();
}

void StopSource(const SourceHandle& source) {
  if (auto* s = source.get()) s->Stop();
}

void MuteSource(const SourceHandle& source, bool mute) {
  if (auto* s = source.get()) s->SetMute(mute);
}

// Parents a new child object to the host and puts one source on it. Separate sources let different
// sounds overlap, and each can be stopped or muted alone.
SourceHandle AddSource(engine::GameObject& host, const char* name, engine::AudioClipPtr clip,
                       bool loop = false) {
  engine::GameObject& child = engine::GameObject::Create(name, &host.transform());
  auto& source = child.AddComponent<engine::AudioSource>();
  // clip is this function's own copy, so moving from it leaves the shared clip set intact for a
  // later call.
  source.clip = std::move(clip);
  source.loop = loop;
  return SourceHandle(source);
}

}  // namespace

SoundManager& SoundManager::AddTo(engine::GameObject& host) {
  const GameSoundClips& clips = GetGameSoundClips();
  Sources s;
  s.WrongItemCollectedSound = AddSource(host, "WrongItemCollectedSound", clips.wrongItemCollected);
  s.CorrectItemCollectedSound = AddSource(host, "CorrectItemCollectedSound", clips.correctItemCollected);
  s.WrongItemHitSound = AddSource(host, "WrongItemHitSound", clips.wrongItemHit);
  s.CorrectItemHitSound = AddSource(host, "CorrectItemHitSound", clips.correctItemHit);
  s.IntroSound = AddSource(host, "IntroSound", clips.intro);
  s.LevelCompletedSound = AddSource(host, "LevelCompletedSound", clips.levelCompleted);
  // The conveyor and the music are the two sources built with loop set. The conveyor therefore
  // needs StopConveyorBackgroundSound or StopAllSounds to end it.
  s.ConveyorBackgroundSound = AddSource(host, "ConveyorBackgroundSound", clips.conveyorBackground, true);
  s.SwipeSound = AddSource(host, "SwipeSound", clips.swipe);
  s.BallThrowSound = AddSource(host, "BallThrowSound", clips.ballThrow);
  s.SmashCanSound = AddSource(host, "SmashCanSound", clips.smashCan);
  s.MissSound = AddSource(host, "MissSound", clips.miss);
  // One source per clip, all under the same child name. An empty clip list leaves GlassBreakSounds
  // empty, which PlayRandomGlassSound allows for.
  for (size_t i = 0; i < clips.glassBreaks.size(); ++i)
    s.GlassBreakSounds.push_back(AddSource(host, "GlassBreakSound", clips.glassBreaks[i]));
  s.EndSessionBeepSound = AddSource(host, "EndSessionBeepSound", clips.endSessionBeep);
  s.EndSessionSound = AddSource(host, "EndSessionSound", clips.endSession);
  s.ButtonClickSound = AddSource(host, "ButtonClickSound", clips.buttonClick);
  s.BackgroundMusic = AddSource(host, "BackgroundMusic", clips.backgroundMusic, true);
  // Awake uses only Instance and the host object, so it does not depend on the sources handed over
  // by Configure.
  auto& manager = host.AddComponent<SoundManager>();
  manager.Configure(std::move(s));
  return manager;
}

// The first manager keeps the Instance slot. A later one destroys its whole host object, not just
// this component, so anything else on that object goes with it.
void SoundManager::Awake() {
  if (Instance && Instance != this) {
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

// A duplicate turned away by Awake also ends here. Without the comparison it would clear the
// pointer to the manager that is still in use.
void SoundManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SoundManager::PlayWrongItemCollectedSound() {
  PlayFromStart(sources_.WrongItemCollectedSound);
}
void SoundManager::PlayCorrectItemCollectedSound() {
  PlayFromStart(sources_.CorrectItemCollectedSound);
}
void SoundManager::PlayWrongItemHitSound() {
  PlayFromStart(sources_.WrongItemHitSound);
}
void SoundManager::PlayCorrectItemHitSound() {
  PlayFromStart(sources_.CorrectItemHitSound);
}
void SoundManager::PlayIntroSound() {
  PlayFromStart(sources_.IntroSound);
}
void SoundManager::PlayLevelCompletedSound() {
  PlayFromStart(sources_.LevelCompletedSound);
}
void SoundManager::PlayConveyorBackgroundSound() {
  PlayFromStart(sources_.ConveyorBackgroundSound);
}
void SoundManager::PlaySwipeSound() {
  PlayFromStart(sources_.SwipeSound);
}
void SoundManager::PlayBallThrowSound() {
  PlayFromStart(sources_.BallThrowSound);
}
void SoundManager::PlaySmashCanSound() {
  PlayFromStart(sources_.SmashCanSound);
}

void SoundManager::PlayMissSound() {
  PlayFromStart(sources_.MissSound);
}

// The upper bound of Range is exclusive: with three clips, Range(0, 3) gives 0, 1 or 2, each a
// valid index. The empty check comes first because index 0 would already be out of bounds.
void SoundManager::PlayRandomGlassSound() {
  if (sources_.GlassBreakSounds.empty()) return;
  int index = engine::Random::Range(0, static_cast<int>(sources_.GlassBreakSounds.size()));
  PlayFromStart(sources_.GlassBreakSounds[index]);
}

// The isPlaying test lets a caller ask for the beep repeatedly while it sounds. The other play
// methods call Play whatever the source is doing.
void SoundManager::PlayEndSessionBeepSound() {
  auto* beep = sources_.EndSessionBeepSound.get();
  if (beep && !beep->isPlaying()) beep->Play();
}

void SoundManager::PlayEndSessionSound() {
  PlayFromStart(sources_.EndSessionSound);
}
void SoundManager::PlayButtonClickSound() {
  PlayFromStart(sources_.ButtonClickSound);
}
void SoundManager::PlayBackgroundMusic() {
  PlayFromStart(sources_.BackgroundMusic);
}

void SoundManager::StopConveyorBackgroundSound() {
  StopSource(sources_.ConveyorBackgroundSound);
}
void SoundManager::StopEndSessionBeepSound() {
  StopSource(sources_.EndSessionBeepSound);
}

// The list is written out by hand, so a new effect added to Sources must be added here and in
// ChangeSoundStatus, or it will keep playing or stay unmuted.
void SoundManager::StopAllSounds() {
  for (const SourceHandle* s :
       {&sources_.WrongItemCollectedSound, &sources_.CorrectItemCollectedSound, &sources_.WrongItemHitSound,
        &sources_.CorrectItemHitSound, &sources_.IntroSound, &sources_.LevelCompletedSound,
        &sources_.ConveyorBackgroundSound, &sources_.SwipeSound, &sources_.BallThrowSound,
        &sources_.SmashCanSound, &sources_.MissSound})
    StopSource(*s);
  for (const SourceHandle& s : sources_.GlassBreakSounds) StopSource(s);
}

// Unlike StopAllSounds, this also reaches the beep, end-of-session, click and music sources. The
// manager does not remember the status, so it affects only the sources configured at the time of
// the call.
void SoundManager::ChangeSoundStatus(bool status) {
  for (const SourceHandle* s :
       {&sources_.WrongItemCollectedSound, &sources_.CorrectItemCollectedSound, &sources_.WrongItemHitSound,
        &sources_.CorrectItemHitSound, &sources_.IntroSound, &sources_.LevelCompletedSound,
        &sources_.ConveyorBackgroundSound, &sources_.SwipeSound, &sources_.BallThrowSound,
        &sources_.SmashCanSound, &sources_.MissSound, &sources_.EndSessionBeepSound,
        &sources_.EndSessionSound, &sources_.ButtonClickSound, &sources_.BackgroundMusic})
    MuteSource(*s, status);
  for (const SourceHandle& s : sources_.GlassBreakSounds) MuteSource(s, status);
}

}  // namespace game

/*
 * Keeps its own record of what plays, at which position and whether it is paused, and mirrors that
 * record onto voices of the audio module's device. Play and PlayOneShot start voices, Advance
 * moves the positions by game time and drops what has run out, and SyncToDevice pushes changed
 * fields. Because the positions are counted here and not read back from the device, Reattach can
 * rebuild the voices from the record alone. A voice id of 0 means that the main clip has no voice.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// NaN and infinity become 1, and other values are clamped: 0 or -2 gives 0.01, 20 gives 8. The
// result is above zero, so Advance can only move positions forward.
float SafePitch(float p) {
  return std::isfinite(p) ? std::clamp(p, 0.01f, 8.0f) : 1.0f;
}
}  // namespace

AudioModule* AudioSource::Module() const {
  return AudioModule::Get();
}

// Volume, pitch and mute come from the fields as they are now; the caller supplies the rest. The
// main clip passes a scale of 1, while a one-shot scaled by 0.5 on a source at volume 0.5 starts
// at 0.25.
VoiceParams AudioSource::ParamsFor(const AudioClipPtr& c, double position, float volumeScale,
                                   bool looping) const {
  return VoiceParams{.clip = c,
                     .volume = volume * volumeScale,
                     .pitch = SafePitch(pitch),
                     .loop = looping,
                     .mute = mute,
                     .startSeconds = position};
}

AudioSource::~AudioSource() {
  // Normally OnDestroy has done this; a source freed without it must not stay in the module's walk.
  Engine* e = Engine::Current();
  if (AudioModule* m = e ? e->FindModule<AudioModule>() : nullptr) {
    if (voice_) m->device().StopVoice(voice_);
    for (const Shot& s : shots_) m->device().StopVoice(s.voice);
    m->Unregister(*this);
  }
}

void AudioSource::Awake() {
  if (AudioModule* m = Module()) m->Register(*this);
}

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  // Stopping also rewinds, so enabling the source again does not resume the clip.
  Stop();
}

void AudioSource::OnDestroy() {
  Stop();
  if (AudioModule* m = Module()) m->Unregister(*this);
}

void AudioSource::Play() {
  AudioModule* m = Module();
  if (!m) return;
  if (!clip) {
    Log::Warning("AudioSource on \"" + name() + "\" has no clip to play");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on \"" + name() + "\" is disabled and cannot play");
    return;
  }
  // Awake may have registered this source already, so Register has to accept repeats.
  m->Register(*this);
  m->ApplyGlobals();
  // Stop the old voice while its id is still known; the id is overwritten below.
  if (voice_) m->device().StopVoice(voice_);
  playingClip_ = clip;
  position_ = 0;
  paused_ = false;
  // A clip without samples counts as not playing and gets no voice.
  playing_ = playingClip_->sampleCount() > 0;
  voice_ = playing_ ? m->device().StartVoice(ParamsFor(playingClip_, 0, 1, loop)) : 0;
  // A paused one-shot resumes with the new play.
  for (Shot& s : shots_) m->device().SetVoicePaused(s.voice, false);
  sentVolume_ = volume, sentPitch_ = pitch, sentMute_ = mute, sentLoop_ = loop;
}

void AudioSource::PlayOneShot(AudioClipPtr shot, float volumeScale) {
  AudioModule* m = Module();
  if (!m || !shot || shot->sampleCount() == 0) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on \"" + name() + "\" is disabled and cannot play");
    return;
  }
  m->Register(*this);
  m->ApplyGlobals();
  // A negative or non-finite scale gives a silent shot, which still counts as playing until its
  // length has passed. There is no upper limit here.
  float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
  VoiceId id = m->device().StartVoice(ParamsFor(shot, 0, scale, false));
  // The voice is started before this line because ParamsFor reads the clip that is moved away
  // here.
  shots_.push_back(Shot{id, std::move(shot), 0, scale});
}

void AudioSource::StopVoices() {
  AudioModule* m = Module();
  if (m) {
    if (voice_) m->device().StopVoice(voice_);
    for (const Shot& s : shots_) m->device().StopVoice(s.voice);
  }
  // The ids are forgotten even when there is no module, so none is left to be used later.
  voice_ = 0;
  shots_.clear();
}

void AudioSource::Stop() {
  StopVoices();
  playing_ = false;
  paused_ = false;
  position_ = 0;
}

void AudioSource::Pause() {
  // With nothing to pause the flag stays false, so a pause cannot carry over to a later sound.
  if (!playing_ && shots_.empty()) return;
  paused_ = true;
  if (AudioModule* m = Module()) {
    m->device().SetVoicePaused(voice_, true);
    for (const Shot& s : shots_) m->device().SetVoicePaused(s.voice, true);
  }
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (AudioModule* m = Module()) {
    m->device().SetVoicePaused(voice_, false);
    for (const Shot& s : shots_) m->device().SetVoicePaused(s.voice, false);
  }
}

bool AudioSource::isPlaying() const {
  return !paused_ && (playing_ || !shots_.empty());
}

bool AudioSource::isHeard() const {
  return isPlaying() && !mute && volume > 0 && !AudioSettings::masterMute && !AudioListener::pause() &&
         AudioListener::volume > 0;
}

void AudioSource::SetMute(bool value) {
  mute = value;
  // This also sends any other field changed since the last push, not the mute alone.
  SyncToDevice();
}

void AudioSource::SetVolume(float value) {
  volume = value;
  SyncToDevice();
}

void AudioSource::Advance(double gameSeconds) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative time.
  if (paused_ || !(gameSeconds > 0)) return;
  AudioModule* m = Module();
  // A step of 0.02 s at pitch 2 moves 0.04 s through the clip, so a clip of 1 s lasts 0.5 s of
  // game time.
  double step = gameSeconds * SafePitch(pitch);
  if (playing_) {
    double length = playingClip_->length();
    position_ += step;
    if (loop) {
      // The remainder keeps the overshoot: in a clip of 1 s, position 1.03 wraps to 0.03, and 2.5
      // wraps to 0.5 even when one step spans several loops.
      position_ = std::fmod(position_, length);
    } else if (position_ >= length - 1e-9) {
      // The tiny tolerance in the test lets a sum of steps that rounds just below the length end
      // now and not a frame later.
      playing_ = false;
      position_ = 0;
      if (m && voice_) m->device().StopVoice(voice_);
      voice_ = 0;
    }
  }
  for (Shot& s : shots_) s.position += step;
  // Each finished shot's voice is stopped inside the predicate, while the entry still holds its
  // id.
  std::erase_if(shots_, [&](const Shot& s) {
    if (s.position < s.clip->length() - 1e-9) return false;
    if (m) m->device().StopVoice(s.voice);
    return true;
  });
}

void AudioSource::SyncToDevice() {
  AudioModule* m = Module();
  if (!m) return;
  AudioDevice& d = m->device();
  if (volume != sentVolume_) {
    if (voice_) d.SetVoiceVolume(voice_, volume);
    // Shots keep their own scale: a new volume of 0.5 reaches a shot scaled by 0.4 as 0.2.
    for (const Shot& s : shots_) d.SetVoiceVolume(s.voice, volume * s.volumeScale);
    sentVolume_ = volume;
  }
  if (pitch != sentPitch_) {
    if (voice_) d.SetVoicePitch(voice_, SafePitch(pitch));
    for (const Shot& s : shots_) d.SetVoicePitch(s.voice, SafePitch(pitch));
    sentPitch_ = pitch;
  }
  if (mute != sentMute_) {
    if (voice_) d.SetVoiceMute(voice_, mute);
    for (const Shot& s : shots_) d.SetVoiceMute(s.voice, mute);
    sentMute_ = mute;
  }
  if (loop != sentLoop_) {
    // The voice's end depends on looping: start it again where the source is.
    sentLoop_ = loop;
    if (playing_ && voice_) {
      d.StopVoice(voice_);
      voice_ = d.StartVoice(ParamsFor(playingClip_, position_, 1, loop));
      // The replacement is a new voice, so the pause has to be applied to it again.
      if (paused_) d.SetVoicePaused(voice_, true);
    }
  }
}

// The old ids belong to the previous device, so they are overwritten without being stopped. Each
// sound restarts at its recorded position, and a paused source stays paused.
void AudioSource::Reattach() {
  AudioModule* m = Module();
  if (!m) return;
  AudioDevice& d = m->device();
  if (playing_) {
    voice_ = d.StartVoice(ParamsFor(playingClip_, position_, 1, loop));
    if (paused_) d.SetVoicePaused(voice_, true);
  } else {
    voice_ = 0;
  }
  for (Shot& s : shots_) {
    s.voice = d.StartVoice(ParamsFor(s.clip, s.position, s.volumeScale, false));
    if (paused_) d.SetVoicePaused(s.voice, true);
  }
  // Every voice now carries the current fields, so the next SyncToDevice finds nothing to push
  // until one changes.
  sentVolume_ = volume, sentPitch_ = pitch, sentMute_ = mute, sentLoop_ = loop;
}

}  // namespace engine

/*
 * Mixes voices, each a playback position in a shared clip, into one output buffer. Start adds an
 * entry to the table and hands back an id, the setters change the entry by that id, and either
 * Advance or Mix moves its position on, then drops ended voices through Reap. Public methods lock
 * the mutex themselves, while Find and Reap rely on the caller holding it, because the mutex is
 * not recursive.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A non-finite pitch falls back to normal speed; the 0.01 floor keeps a one-shot moving so that it
// can end.
float ClampPitch(float p) {
  return std::isfinite(p) ? std::clamp(p, 0.01f, 8.0f) : 1.0f;
}
// NaN or infinity becomes silence instead of spreading through the mixed samples.
float ClampVolume(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

VoiceId AudioMixer::Start(const VoiceParams& params) {
  if (!params.clip || params.clip->sampleCount() == 0) return 0;
  std::lock_guard lock(mutex_);
  VoiceId id = nextId_++;
  // Skips 0 when the counter wraps, as 0 stands for no voice.
  if (nextId_ == 0) nextId_ = 1;
  double start = std::max(0.0, params.startSeconds) * params.clip->sampleRate();
  // A 100-sample clip at 100 Hz started at 2.5 s gives 250: looping wraps it to 50, while a
  // one-shot is already over and gets 0.
  if (params.loop)
    start = std::fmod(start, static_cast<double>(params.clip->sampleCount()));
  else if (start >= params.clip->sampleCount())
    return 0;
  voices_.push_back(Entry{id, params.clip, start, ClampVolume(params.volume), ClampPitch(params.pitch),
                          params.loop, params.mute, false});
  return id;
}

AudioMixer::Entry* AudioMixer::Find(VoiceId id) {
  for (Entry& e : voices_)
    if (e.id == id) return &e;
  return nullptr;
}

const AudioMixer::Entry* AudioMixer::Find(VoiceId id) const {
  for (const Entry& e : voices_)
    if (e.id == id) return &e;
  return nullptr;
}

void AudioMixer::Stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Entry& e) { return e.id == id; });
}

void AudioMixer::StopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Entry* e = Find(id)) e->volume = ClampVolume(volume);
}

void AudioMixer::SetPitch(VoiceId id, float pitch) {
  std::lock_guard lock(mutex_);
  if (Entry* e = Find(id)) e->pitch = ClampPitch(pitch);
}

void AudioMixer::SetMute(VoiceId id, bool mute) {
  std::lock_guard lock(mutex_);
  if (Entry* e = Find(id)) e->mute = mute;
}

void AudioMixer::SetPaused(VoiceId id, bool paused) {
  std::lock_guard lock(mutex_);
  if (Entry* e = Find(id)) e->paused = paused;
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  masterVolume_ = ClampVolume(volume);
}

void AudioMixer::SetMasterMute(bool mute) {
  std::lock_guard lock(mutex_);
  masterMute_ = mute;
}

void AudioMixer::SetMasterPause(bool pause) {
  std::lock_guard lock(mutex_);
  masterPause_ = pause;
}

float AudioMixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return masterVolume_;
}

bool AudioMixer::masterMute() const {
  std::lock_guard lock(mutex_);
  return masterMute_;
}

bool AudioMixer::masterPause() const {
  std::lock_guard lock(mutex_);
  return masterPause_;
}

void AudioMixer::Reap() {
  std::erase_if(voices_, [](const Entry& e) {
    return !e.loop && e.position >= static_cast<double>(e.clip->sampleCount());
  });
}

void AudioMixer::Advance(double seconds) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(seconds > 0)) return;
  std::lock_guard lock(mutex_);
  if (masterPause_) return;
  for (Entry& e : voices_) {
    if (e.paused) continue;
    e.position += seconds * e.pitch * e.clip->sampleRate();
    if (e.loop) e.position = std::fmod(e.position, static_cast<double>(e.clip->sampleCount()));
  }
  Reap();
}

void AudioMixer::Mix(float* out, int frames, int channels, int outputRate) {
  if (!out || frames <= 0 || channels <= 0) return;
  // Cleared before the later exits, so a paused mixer or a bad rate still yields silence, not
  // stale data.
  std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
  if (outputRate <= 0) return;
  std::lock_guard lock(mutex_);
  if (masterPause_) return;
  bool silent = masterMute_;
  for (Entry& e : voices_) {
    if (e.paused) continue;
    const std::vector<float>& s = e.clip->samples();
    const double count = static_cast<double>(s.size());
    // Clip samples per output frame: a 22050 Hz clip at pitch 1 into 44100 Hz output steps by 0.5.
    const double step = e.pitch * e.clip->sampleRate() / static_cast<double>(outputRate);
    // A gain of 0 skips only the adding; muted voices still move on, so unmuting picks up at the
    // right place.
    const float gain = (silent || e.mute) ? 0.0f : e.volume * masterVolume_;
    for (int f = 0; f < frames; ++f) {
      if (e.position >= count) {
        if (!e.loop) break;
        e.position = std::fmod(e.position, count);
      }
      size_t i = static_cast<size_t>(e.position);
      double frac = e.position - static_cast<double>(i);
      // The interpolation partner: at the last sample a loop blends into sample 0, while a
      // one-shot holds its last value.
      size_t j = i + 1 < s.size() ? i + 1 : (e.loop ? 0 : i);
      float v = static_cast<float>(s[i] + (s[j] - s[i]) * frac) * gain;
      if (gain != 0.0f)
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(f) * channels + c] += v;
      e.position += step;
    }
  }
  Reap();
  // Clamped after summing: two voices at 0.8 give 1.6, which goes out as 1.0.
  for (size_t k = 0; k < static_cast<size_t>(frames) * channels; ++k)
    out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

VoiceState AudioMixer::StateOf(const Entry& e) {
  return VoiceState{e.id,   e.clip->name(), e.volume, e.pitch,
                    e.loop, e.mute,         e.paused, e.position / e.clip->sampleRate()};
}

// Ended voices are reaped under the same lock that moves them, so presence in the table is the
// whole test.
bool AudioMixer::IsSounding(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return Find(id) != nullptr;
}

bool AudioMixer::IsAudible(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Entry* e = Find(id);
  return e && !e->paused && !e->mute && e->volume > 0 && !masterMute_ && !masterPause_ && masterVolume_ > 0;
}

std::optional<VoiceState> AudioMixer::Voice(VoiceId id) const {
  std::lock_guard lock(mutex_);
  if (const Entry* e = Find(id)) return StateOf(*e);
  return std::nullopt;
}

std::vector<VoiceState> AudioMixer::Voices() const {
  std::lock_guard lock(mutex_);
  std::vector<VoiceState> out;
  for (const Entry& e : voices_) out.push_back(StateOf(e));
  return out;
}

}  // namespace engine

// The voice table shared by the main thread and the audio thread. The main thread starts, stops
// and changes voices; a device's callback calls Mix from its own thread. Clips are immutable and
// held by shared pointer, and the table is guarded by a mutex held only for short steps, so a
// source destroyed mid-sound never leaves the mixer reading freed samples.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

using VoiceId = uint32_t;  // 0 is "no voice"

struct VoiceParams {
  AudioClipPtr clip;
  float volume = 1.0f;  // [0, 1]
  float pitch = 1.0f;   // playback rate, > 0
  bool loop = false;
  bool mute = false;
  double startSeconds = 0.0;  // offset into the clip
};

struct VoiceState {
  VoiceId id = 0;
  std::string clipName;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool paused = false;
  double positionSeconds = 0.0;  // where in the clip the voice is
};

class AudioMixer {
 public:
  VoiceId Start(const VoiceParams& params);  // 0 when there is no clip
  void Stop(VoiceId id);                     // unknown or finished ids are ignored
  void StopAll();
  void SetVolume(VoiceId id, float volume);
  void SetPitch(VoiceId id, float pitch);
  void SetMute(VoiceId id, bool mute);
  void SetPaused(VoiceId id, bool paused);

  void SetMasterVolume(float volume);
  void SetMasterMute(bool mute);
  void SetMasterPause(bool pause);  // every voice holds its place and makes no sound
  float masterVolume() const;
  bool masterMute() const;
  bool masterPause() const;

  // Moves every unpaused voice on by `seconds` without producing sound; finished voices end.
  void Advance(double seconds);
  // Writes `frames` frames of `channels` interleaved samples at outputRate (the same sound on every
  // channel), moving the voices on. Called from the audio thread.
  void Mix(float* out, int frames, int channels, int outputRate);

  bool IsSounding(VoiceId id) const;  // started, not stopped and not finished (muted counts)
  bool IsAudible(VoiceId id) const;   // sounding, unpaused, unmuted, master neither muted nor paused
  std::optional<VoiceState> Voice(VoiceId id) const;
  std::vector<VoiceState> Voices() const;

 private:
  struct Entry {
    VoiceId id;
    AudioClipPtr clip;
    double position;  // in clip samples
    float volume, pitch;
    bool loop, mute, paused;
  };
  Entry* Find(VoiceId id);
  const Entry* Find(VoiceId id) const;
  static VoiceState StateOf(const Entry& e);
  void Reap();

  mutable std::mutex mutex_;
  std::vector<Entry> voices_;
  VoiceId nextId_ = 1;
  float masterVolume_ = 1.0f;
  bool masterMute_ = false;
  bool masterPause_ = false;
};

}  // namespace engine

// Where voices go to be heard. The device owns the mixer's voice table; a backend opens the output
// and calls mixer().Mix from its callback thread. Advance is called once a frame with the game's
// time step: the null device moves its voices on by it, a real device plays in real time instead.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace engine {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual bool Open() { return true; }  // false: the output could not be opened
  virtual void Close() {}
  virtual std::string name() const = 0;
  virtual void Advance(double /*gameSeconds*/) {}

  virtual VoiceId StartVoice(const VoiceParams& params) { return mixer_.Start(params); }
  virtual void StopVoice(VoiceId id) { mixer_.Stop(id); }
  virtual void StopAllVoices() { mixer_.StopAll(); }
  virtual void SetVoiceVolume(VoiceId id, float volume) { mixer_.SetVolume(id, volume); }
  virtual void SetVoicePitch(VoiceId id, float pitch) { mixer_.SetPitch(id, pitch); }
  virtual void SetVoiceMute(VoiceId id, bool mute) { mixer_.SetMute(id, mute); }
  virtual void SetVoicePaused(VoiceId id, bool paused) { mixer_.SetPaused(id, paused); }
  virtual void SetMasterMute(bool mute) { mixer_.SetMasterMute(mute); }
  virtual void SetMasterVolume(float volume) { mixer_.SetMasterVolume(volume); }
  virtual void SetMasterPause(bool pause) { mixer_.SetMasterPause(pause); }

  bool IsSounding(VoiceId id) const { return mixer_.IsSounding(id); }
  bool IsAudible(VoiceId id) const { return mixer_.IsAudible(id); }
  std::vector<VoiceState> Voices() const { return mixer_.Voices(); }

  AudioMixer& mixer() { return mixer_; }
  const AudioMixer& mixer() const { return mixer_; }

 private:
  AudioMixer mixer_;
};

// Makes no sound and keeps time: voices move on with the game's time step, so tests can ask what
// is sounding, what was started, and whether it can be heard.
class NullAudioDevice final : public AudioDevice {
 public:
  std::string name() const override { return "null"; }
  void Advance(double gameSeconds) override { mixer().Advance(gameSeconds); }
  VoiceId StartVoice(const VoiceParams& params) override;

  // Names of the clips started, oldest first (one-shots included).
  const std::vector<std::string>& startedClips() const { return started_; }
  int StartCount(const std::string& clipName) const;
  void ClearHistory() { started_.clear(); }

 private:
  std::vector<std::string> started_;
};

}  // namespace engine

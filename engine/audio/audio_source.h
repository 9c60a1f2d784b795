// A component that plays a clip. Play starts from the beginning, restarting if it plays; a muted
// source goes on playing unheard and still reports isPlaying. Playback time is game time scaled by
// pitch, so isPlaying holds for length / pitch game seconds unless looping. Field changes reach the
// voices at the end of the frame, or at once through the setters.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace engine {

class AudioModule;

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  AudioClipPtr clip;
  float volume = 1.0f;  // [0, 1]
  float pitch = 1.0f;   // kept to [0.01, 8]
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // plays in the source's first frame (Start), once fields are set

  void Play();
  void Stop();  // also stops one-shots
  void Pause();
  void UnPause();
  // Plays `shot` once on top of what plays, with this source's volume (times volumeScale), pitch
  // and mute; Play and loop leave it alone, Stop ends it.
  void PlayOneShot(AudioClipPtr shot, float volumeScale = 1.0f);

  bool isPlaying() const;  // the main clip or any one-shot; a paused source is not playing
  bool isPaused() const { return paused_; }
  // Playing and meant to be heard: not muted, volume above 0, the master neither muted nor paused.
  // Reads the fields as they are now, before the end of the frame pushes them to the device.
  bool isHeard() const;
  double timeSeconds() const { return position_; }  // seconds into the main clip

  void SetMute(bool value);
  void SetVolume(float value);

  // The module's frame steps.
  void Advance(double gameSeconds);
  void SyncToDevice();
  void Reattach();  // the module changed devices: restart voices on the new one where they are

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Shot {
    VoiceId voice = 0;
    AudioClipPtr clip;
    double position = 0;
    float volumeScale = 1;
  };
  AudioModule* Module() const;
  VoiceParams ParamsFor(const AudioClipPtr& c, double position, float volumeScale, bool looping) const;
  void StopVoices();

  AudioClipPtr playingClip_;  // the clip Play started; changing `clip` takes effect on the next Play
  VoiceId voice_ = 0;
  double position_ = 0;  // seconds into playingClip_
  bool playing_ = false;
  bool paused_ = false;
  std::vector<Shot> shots_;
  // What the device was last told, to push only changes.
  float sentVolume_ = 1, sentPitch_ = 1;
  bool sentMute_ = false;
  bool sentLoop_ = false;
};

}  // namespace engine

// The browser game's sound: the page's Web Audio context pulls the mixer through a script
// processor node on the page's own thread. Browsers start a page's sound only after the player's
// first touch, click or key, so the context is made then; until it plays, the voices move on in
// game time as the null device's do, so that a sound that could not be heard still ends. With
// `silenced` (the page's mute=1) it stays muted whatever the game asks, as the desktop's --mute.
// Built only into the browser game.
#pragma once

#include <string>

#include "engine/audio/audio_device.h"

namespace platform {

class WebAudioDevice final : public engine::AudioDevice {
 public:
  static constexpr int kFramesPerCallback = 2048;  // about 43 ms at 48 kHz

  explicit WebAudioDevice(bool silenced = false) : silenced_(silenced) {}
  ~WebAudioDevice() override { Close(); }

  bool Open() override;  // false: the browser has no Web Audio
  void Close() override;
  std::string name() const override { return "web"; }
  void Advance(double gameSeconds) override;
  void SetMasterMute(bool mute) override { AudioDevice::SetMasterMute(mute || silenced_); }

  int sampleRate() const { return rate_; }  // 0 until the sound has started
  // From the page's audio callback: `frames` stereo frames, interleaved, at `sampleRate`.
  void Fill(float* interleaved, int frames, int sampleRate);

 private:
  bool silenced_;
  bool open_ = false;
  int rate_ = 0;
};

}  // namespace platform

// The desktop's sound: an SDL audio output whose callback thread pulls the mixer. With `silenced`
// (the --mute flag) it stays muted whatever the game asks; SDL_AUDIODRIVER=dummy works for CI.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio_device.h"

namespace engine {

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(bool silenced = false) : silenced_(silenced) {}
  ~SdlAudioDevice() override { Close(); }

  bool Open() override;
  void Close() override;
  std::string name() const override { return "sdl"; }
  void SetMasterMute(bool mute) override { AudioDevice::SetMasterMute(mute || silenced_); }

  int sampleRate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);

  bool silenced_;
  uint32_t device_ = 0;
  int rate_ = 0, channels_ = 0;
};

}  // namespace engine

#include "engine/render/sdl_audio_device.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

bool SdlAudioDevice::Open() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No sound: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device_) {
    Log::Warning(std::string("No sound: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = have.freq;
  channels_ = have.channels;
  if (silenced_) AudioDevice::SetMasterMute(true);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);  // returns once the callback has finished for good
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  int frames = bytes / static_cast<int>(sizeof(float) * d->channels_);
  d->mixer().Mix(reinterpret_cast<float*>(stream), frames, d->channels_, d->rate_);
}

}  // namespace engine

#include "engine/render/sdl_audio_device.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/stderr_capture.h"

namespace engine {

bool SdlAudioDevice::Open() {
  if (device_) return true;
  // Without a sound card the drivers SDL tries write a dozen lines of their own to stderr: they
  // go to the log file, and the player reads one line in ours.
  std::string failure;
  SDL_AudioSpec have{};
  const std::vector<std::string> said = CaptureStderr([&] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = SDL_GetError();
      return;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
      failure = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  });
  for (const std::string& line : said) Log::Info("Sound driver: " + line);
  if (!device_) {
    Log::Info("The sound device did not open: " + failure);
    Log::Warning("No sound card answers; the game plays without sound");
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

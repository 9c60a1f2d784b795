// The desktop build compiles this file to nothing.
#ifdef __EMSCRIPTEN__

#include "platform/web/web_devices.h"

#include <memory>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "platform/gyroscope/gyroscope.h"
#include "platform/web/device_orientation.h"
#include "platform/web/web_audio_device.h"
#include "platform/web/web_input.h"

namespace platform {

void InstallWebDevices(bool mute) {
  // Without an audio module the sound is skipped, but the gyroscope below is still installed.
  if (engine::AudioModule* audio = engine::AudioModule::Get())
    audio->SetDevice(std::make_unique<WebAudioDevice>(mute));
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  // The current gyroscope is moved out before its replacement is installed, so that the new one
  // owns it and can fall back on it.
  std::unique_ptr<Gyroscope> standIn = std::move(e->Module<GyroscopeService>().device);
  InstallGyroscope(std::make_unique<OrientationGyroscope>(PageOrientation(), std::move(standIn)));
}

}  // namespace platform

#endif  // __EMSCRIPTEN__

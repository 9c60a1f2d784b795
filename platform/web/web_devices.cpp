// The desktop build compiles this file to nothing.
#ifdef __EMSCRIPTEN__

#include "platform/web/web_devices.h"

#include <memory>

#include "engine/audio/audio_module.h"
#include "platform/gyroscope/gyroscope.h"
#include "platform/web/device_orientation.h"
#include "platform/web/web_audio_device.h"
#include "platform/web/web_input.h"

namespace platform {

void InstallWebDevices(bool mute) {
  if (engine::AudioModule* audio = engine::AudioModule::Get())
    audio->SetDevice(std::make_unique<WebAudioDevice>(mute));
  InstallGyroscope(std::make_unique<OrientationGyroscope>(PageOrientation()));
}

}  // namespace platform

#endif  // __EMSCRIPTEN__

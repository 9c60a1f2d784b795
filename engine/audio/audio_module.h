// Owns the audio device for the running engine and moves every playing source on once a frame
// (frame step 2, right after time advances). The first AudioSource to wake adds the module with a
// null device; the desktop app installs its real device with SetDevice.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine_module.h"

namespace engine {

class AudioSource;

class AudioModule final : public EngineModule {
 public:
  explicit AudioModule(std::unique_ptr<AudioDevice> device = nullptr);  // null: a NullAudioDevice
  ~AudioModule() override;

  // The running engine's module, added on first use; null with no engine.
  static AudioModule* Get();

  AudioDevice& device() { return *device_; }
  // The null device, for tests; null when another device is installed.
  NullAudioDevice* nullDevice() { return dynamic_cast<NullAudioDevice*>(device_.get()); }
  // Swaps the device; sounds under way carry on on the new one. A device that fails to open is
  // refused with a warning and the old one stays.
  bool SetDevice(std::unique_ptr<AudioDevice> device);

  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void ApplyGlobals();  // pushes AudioSettings and AudioListener to the device

  void SampleInput() override;  // frame step 2: advance time for sources and the device
  void EndFrame() override;     // frame step 10: push field changes to the voices

 private:
  std::unique_ptr<AudioDevice> device_;
  std::vector<AudioSource*> sources_;
  unsigned long long unregistrations_ = 0;  // grows as sources leave, so a walk knows whether any did
  std::vector<AudioSource*> walk_;          // the copy a walk goes over, kept for its storage
  bool sentMute_ = false, sentPause_ = false;
  float sentVolume_ = 1.0f;
  bool initialised_ = false;
};

}  // namespace engine

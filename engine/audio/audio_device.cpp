/*
 * Keeps the null device's history of started clips, which StartCount counts by name.
 */
#include "engine/audio/audio_device.h"

#include <algorithm>

namespace engine {

VoiceId NullAudioDevice::StartVoice(const VoiceParams& params) {
  VoiceId id = AudioDevice::StartVoice(params);
  // A refused start returns 0 and leaves no entry; params.clip may be null then.
  if (id != 0) started_.push_back(params.clip->name());
  return id;
}

int NullAudioDevice::StartCount(const std::string& clipName) const {
  return static_cast<int>(std::count(started_.begin(), started_.end(), clipName));
}

}  // namespace engine

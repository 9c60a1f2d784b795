/*
 * Builds immutable clips and works out their length in seconds from sample count and rate.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

namespace engine {

// A rate below 1 is raised to 1, so dividing by it stays defined.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(std::max(1, sampleRate)), samples_(std::move(samples)) {}

float AudioClip::length() const {
  return static_cast<float>(samples_.size()) / sampleRate_;
}

AudioClipPtr MakeAudioClip(std::string name, int sampleRate, std::vector<float> samples) {
  return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(samples));
}

}  // namespace engine

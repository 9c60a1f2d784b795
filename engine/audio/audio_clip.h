// A sound the game can play: mono float samples at a sample rate, made once and never changed,
// so the mixer thread can read it while the main thread holds it too.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  const std::vector<float>& samples() const { return samples_; }
  size_t sampleCount() const { return samples_.size(); }
  float length() const;  // seconds

 private:
  std::string name_;
  int sampleRate_;
  std::vector<float> samples_;
};

// Clips are shared: sources, one-shots and the mixer's voices each keep the clip alive.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

AudioClipPtr MakeAudioClip(std::string name, int sampleRate, std::vector<float> samples);

}  // namespace engine

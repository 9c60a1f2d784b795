#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One sample of a waveform at phase in cycles (only the fraction counts).
float Wave(Waveform wave, double phase) {
  double f = phase - std::floor(phase);
  switch (wave) {
    case Waveform::Sine:
      return static_cast<float>(std::sin(kTwoPi * f));
    case Waveform::Square:
      return f < 0.5 ? 1.0f : -1.0f;
    case Waveform::Triangle:
      return static_cast<float>(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
    case Waveform::Saw:
      return static_cast<float>(2.0 * f - 1.0);
  }
  return 0.0f;
}

// Envelope level at sample i of n. The release is fitted into the end so the level reaches zero
// on the last sample; attack and decay are shortened when the sound is too short for them.
float Level(const Envelope& env, size_t i, size_t n, int rate) {
  if (n == 0) return 0.0f;
  double t = static_cast<double>(i) / rate;
  double total = static_cast<double>(n) / rate;
  double release = std::clamp<double>(env.release, 0.0, total);
  double attack = std::clamp<double>(env.attack, 0.0, total - release);
  double decay = std::clamp<double>(env.decay, 0.0, total - release - attack);
  double sustain = std::clamp<double>(env.sustain, 0.0, 1.0);
  double level;
  if (t < attack)
    level = t / attack;
  else if (t < attack + decay)
    level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
  else
    level = sustain;
  double releaseStart = total - release;
  if (t >= releaseStart && release > 0) {
    // Release from wherever the shape had got to.
    double from = level;
    level = from * std::max(0.0, (total - t - 1.0 / rate) / release);
  }
  return static_cast<float>(std::clamp(level, 0.0, 1.0));
}

}  // namespace

ClipSynth::ClipSynth(int sampleRate, uint64_t noiseSeed)
    : sampleRate_(std::max(1000, sampleRate)), noiseState_(noiseSeed ? noiseSeed : 1) {}

size_t ClipSynth::SampleCount(float seconds) const {
  if (!(seconds > 0)) return 0;
  return static_cast<size_t>(std::lround(static_cast<double>(seconds) * sampleRate_));
}

Samples ClipSynth::Tone(Waveform wave, float hz, float seconds, Envelope env, float amplitude) const {
  return Sweep(wave, hz, hz, seconds, env, amplitude);
}

Samples ClipSynth::Sweep(Waveform wave, float fromHz, float toHz, float seconds, Envelope env,
                         float amplitude) const {
  size_t n = SampleCount(seconds);
  Samples out(n);
  double f0 = std::max(1.0f, fromHz), f1 = std::max(1.0f, toHz);
  double ratio = f1 / f0;
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double k = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
    double hz = f0 * std::pow(ratio, k);
    out[i] = amplitude * Level(env, i, n, sampleRate_) * Wave(wave, phase);
    phase += hz / sampleRate_;
  }
  return out;
}

float ClipSynth::NextNoise() {
  // xorshift64*: the same seed makes the same noise on every machine.
  noiseState_ ^= noiseState_ >> 12;
  noiseState_ ^= noiseState_ << 25;
  noiseState_ ^= noiseState_ >> 27;
  uint64_t r = noiseState_ * 0x2545F4914F6CDD1DULL;
  return static_cast<float>((r >> 40) / static_cast<double>(1 << 24) * 2.0 - 1.0);
}

Samples ClipSynth::Noise(float seconds, Envelope env, float lowpassHz, float highpassHz, float amplitude) {
  size_t n = SampleCount(seconds);
  Samples out(n);
  double dt = 1.0 / sampleRate_;
  double lpA = lowpassHz > 0 ? dt / (dt + 1.0 / (kTwoPi * lowpassHz)) : 1.0;
  double hpA = highpassHz > 0 ? (1.0 / (kTwoPi * highpassHz)) / (1.0 / (kTwoPi * highpassHz) + dt) : 0.0;
  double lp1 = 0, lp2 = 0, hpOut = 0, hpPrevIn = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = NextNoise();
    // Two one-pole stages: a roll-off steep enough that a thud and a hiss sound apart.
    lp1 += lpA * (x - lp1);
    lp2 += lpA * (lp1 - lp2);
    double y = lp2;
    if (highpassHz > 0) {
      hpOut = hpA * (hpOut + y - hpPrevIn);
      hpPrevIn = y;
      y = hpOut;
    }
    out[i] = static_cast<float>(y);
  }
  // Filtering lowers the level; bring the burst back to the asked amplitude before shaping it.
  out = Normalize(std::move(out), 1.0f);
  for (size_t i = 0; i < n; ++i) out[i] *= amplitude * Level(env, i, n, sampleRate_);
  return out;
}

Samples ClipSynth::Chord(Waveform wave, std::span<const float> hz, float seconds, Envelope env,
                         float amplitude) const {
  Samples out(SampleCount(seconds), 0.0f);
  if (hz.empty()) return out;
  float share = amplitude / static_cast<float>(hz.size());
  for (float f : hz) out = Mix(std::move(out), Tone(wave, f, seconds, env, share));
  return out;
}

Samples ClipSynth::Arpeggio(Waveform wave, std::span<const float> hz, float noteSeconds, Envelope env,
                            float amplitude) const {
  Samples out;
  for (float f : hz) out = Concat(std::move(out), Tone(wave, f, noteSeconds, env, amplitude));
  return out;
}

Samples ClipSynth::LoopHum(float baseHz, float seconds, float amplitude) const {
  size_t n = SampleCount(seconds);
  Samples out(n, 0.0f);
  if (n == 0) return out;
  double length = static_cast<double>(n) / sampleRate_;
  // Round every partial to a whole number of cycles over the loop, so the end meets the start.
  auto cycles = [&](double hz) { return std::max(1.0, std::round(hz * length)); };
  struct Partial {
    double hz, gain;
  };
  const Partial partials[] = {{baseHz, 0.55}, {baseHz * 2, 0.25}, {baseHz * 3, 0.12}, {baseHz * 0.5, 0.2}};
  double wobble = cycles(2.0);  // a slow flutter of the motor, twice a second or so
  for (size_t i = 0; i < n; ++i) {
    double k = static_cast<double>(i) / n;
    double v = 0;
    for (const Partial& p : partials) v += p.gain * std::sin(kTwoPi * cycles(p.hz) * k);
    v *= 0.85 + 0.15 * std::sin(kTwoPi * wobble * k);
    out[i] = static_cast<float>(amplitude * v);
  }
  return out;
}

Samples ClipSynth::Silence(float seconds) const {
  return Samples(SampleCount(seconds), 0.0f);
}

Samples ClipSynth::Mix(Samples a, const Samples& b, float offsetSeconds, float gainB) const {
  size_t offset = SampleCount(offsetSeconds);
  if (a.size() < offset + b.size()) a.resize(offset + b.size(), 0.0f);
  for (size_t i = 0; i < b.size(); ++i) a[offset + i] += gainB * b[i];
  return a;
}

Samples ClipSynth::Concat(Samples a, const Samples& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Samples ClipSynth::Gain(Samples s, float gain) {
  for (float& v : s) v *= gain;
  return s;
}

Samples ClipSynth::Normalize(Samples s, float peak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top <= 1e-9f) return s;
  return Gain(std::move(s), peak / top);
}

Samples ClipSynth::Tremolo(Samples s, float hz, float depth) const {
  double d = std::clamp(depth, 0.0f, 1.0f);
  for (size_t i = 0; i < s.size(); ++i) {
    double m = 1.0 - d * 0.5 * (1.0 + std::sin(kTwoPi * hz * static_cast<double>(i) / sampleRate_));
    s[i] = static_cast<float>(s[i] * m);
  }
  return s;
}

AudioClipPtr ClipSynth::MakeClip(std::string name, Samples samples) const {
  for (float& v : samples) v = std::clamp(v, -1.0f, 1.0f);
  return MakeAudioClip(std::move(name), sampleRate_, std::move(samples));
}

float ClipSynth::NoteHz(int midiNote) {
  return static_cast<float>(440.0 * std::pow(2.0, (midiNote - 69) / 12.0));
}

}  // namespace engine

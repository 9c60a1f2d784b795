// Builds sounds in code: tones, sweeps, noise bursts, chords, arpeggios and a loopable belt hum,
// shaped by envelopes and combined by mixing and joining. The game writes its own recipes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw };

// Attack, decay and release in seconds; sustain is a level in [0, 1]. The release happens at the
// end of the sound's length, so a sound never ends on a click.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
  static Envelope Pluck(float decaySeconds) { return {0.002f, decaySeconds, 0.0f, 0.01f}; }
  static Envelope Flat() { return {0.005f, 0.0f, 1.0f, 0.005f}; }
};

using Samples = std::vector<float>;

class ClipSynth {
 public:
  explicit ClipSynth(int sampleRate = 44100, uint64_t noiseSeed = 0x5eed5a17u);

  int sampleRate() const { return sampleRate_; }
  size_t SampleCount(float seconds) const;

  // Frequencies in Hz, lengths in seconds, amplitude in [0, 1].
  Samples Tone(Waveform wave, float hz, float seconds, Envelope env = {}, float amplitude = 0.8f) const;
  // A chirp: the pitch glides exponentially from fromHz to toHz over the sound.
  Samples Sweep(Waveform wave, float fromHz, float toHz, float seconds, Envelope env = {},
                float amplitude = 0.8f) const;
  // White noise through a two-pole low-pass (lowpassHz) and a one-pole high-pass (highpassHz); 0 turns
  // a filter off. Each call draws new noise from the synth's seeded generator.
  Samples Noise(float seconds, Envelope env = {}, float lowpassHz = 0.0f, float highpassHz = 0.0f,
                float amplitude = 0.8f);
  // Notes sounding together, the amplitude shared between them.
  Samples Chord(Waveform wave, std::span<const float> hz, float seconds, Envelope env = {},
                float amplitude = 0.8f) const;
  // Notes one after another, each noteSeconds long with its own envelope.
  Samples Arpeggio(Waveform wave, std::span<const float> hz, float noteSeconds, Envelope env = {},
                   float amplitude = 0.8f) const;
  // A motor hum that loops without a seam: every partial fits a whole number of cycles into the
  // length, and there is no envelope.
  Samples LoopHum(float baseHz, float seconds, float amplitude = 0.4f) const;
  Samples Silence(float seconds) const;

  // Combinators. Mix adds `b` into `a` starting at offsetSeconds, growing `a` as needed.
  Samples Mix(Samples a, const Samples& b, float offsetSeconds = 0.0f, float gainB = 1.0f) const;
  static Samples Concat(Samples a, const Samples& b);
  static Samples Gain(Samples s, float gain);
  static Samples Normalize(Samples s, float peak = 0.9f);  // silent input stays silent
  // Amplitude tremolo (for buzzes and rattles): depth in [0, 1].
  Samples Tremolo(Samples s, float hz, float depth) const;

  AudioClipPtr MakeClip(std::string name, Samples samples) const;

  // Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
  static float NoteHz(int midiNote);

 private:
  float NextNoise();
  int sampleRate_;
  uint64_t noiseState_;
};

}  // namespace engine

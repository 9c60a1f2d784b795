// The synthesizer's building blocks: lengths, levels, pitch, sweeps, seeded noise and seamless loops.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/clip_synth.h"

namespace engine {
namespace {

// Counts sign changes between neighbouring samples in [from, to), with zero taken as positive. A
// sine changes sign twice per period, so the count stands in for pitch. The pair that straddles
// `from` is left out, so splitting a clip in two loses at most one crossing.
int ZeroCrossings(const Samples& s, size_t from = 0, size_t to = SIZE_MAX) {
  int n = 0;
  to = std::min(to, s.size());
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
  return n;
}

float Peak(const Samples& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

TEST(ClipSynthTest, LengthsLevelsAndCleanEdges) {
  ClipSynth synth(8000);
  const float chord[] = {440.0f, 550.0f, 660.0f};
  struct Case {
    const char* what;
    Samples s;
    float seconds;
  };
  // The arpeggio plays its three notes one after another, so 0.1 s a note makes 0.3 s, while the
  // chord sounds them together for its full 0.4 s.
  Case cases[] = {
      {"tone", synth.Tone(Waveform::Square, 440, 0.2f), 0.2f},
      {"sweep", synth.Sweep(Waveform::Saw, 200, 1200, 0.3f), 0.3f},
      {"noise", synth.Noise(0.15f, Envelope::Pluck(0.1f), 3000), 0.15f},
      {"chord", synth.Chord(Waveform::Triangle, chord, 0.4f), 0.4f},
      {"arpeggio", synth.Arpeggio(Waveform::Sine, chord, 0.1f), 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.s.size(), synth.SampleCount(c.seconds));
    EXPECT_LE(Peak(c.s), 0.8f + 1e-4f);
    // The lower bound keeps a silent result from passing the ceiling and edge checks.
    EXPECT_GT(Peak(c.s), 0.1f);
    // No click at either end: the envelope starts and ends at silence.
    EXPECT_LT(std::fabs(c.s.front()), 0.05f);
    EXPECT_LT(std::fabs(c.s.back()), 0.05f);
  }
  AudioClipPtr clip = synth.MakeClip("tone", synth.Tone(Waveform::Sine, 440, 0.25f));
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_FLOAT_EQ(clip->length(), 0.25f);
}

TEST(ClipSynthTest, PitchAndSweepDirection) {
  ClipSynth synth(44100);
  Samples a4 = synth.Tone(Waveform::Sine, ClipSynth::NoteHz(69), 1.0f, Envelope::Flat());
  // Note 69 is A at 440 Hz: 440 periods in one second, two crossings each, make 880.
  EXPECT_NEAR(ZeroCrossings(a4), 880, 4);
  Samples up = synth.Sweep(Waveform::Sine, 200, 2000, 1.0f, Envelope::Flat());
  size_t half = up.size() / 2;
  // If pitch rises linearly, the halves average 650 and 1550 Hz, a ratio of about 2.4, so a factor
  // of two still leaves room.
  EXPECT_GT(ZeroCrossings(up, half), 2 * ZeroCrossings(up, 0, half));
  Samples down = synth.Sweep(Waveform::Sine, 2000, 200, 1.0f, Envelope::Flat());
  EXPECT_LT(ZeroCrossings(down, down.size() / 2), ZeroCrossings(down, 0, down.size() / 2));
}

TEST(ClipSynthTest, NoiseIsSeededAndFiltersShapeIt) {
  ClipSynth a(22050, 7), b(22050, 7), c(22050, 8);
  Samples na = a.Noise(0.2f, Envelope::Flat());
  EXPECT_EQ(na, b.Noise(0.2f, Envelope::Flat()));
  EXPECT_NE(na, c.Noise(0.2f, Envelope::Flat()));
  // Equal seeds match only at the same point in the sequence: this is the second burst from `a`,
  // so it differs from its first.
  EXPECT_NE(na, a.Noise(0.2f, Envelope::Flat()));  // each burst is new noise
  Samples dull = a.Noise(0.2f, Envelope::Flat(), 500);
  Samples hiss = a.Noise(0.2f, Envelope::Flat(), 0, 5000);
  EXPECT_LT(ZeroCrossings(dull) * 3, ZeroCrossings(na));
  EXPECT_GT(ZeroCrossings(hiss), ZeroCrossings(na));
}

TEST(ClipSynthTest, LoopHumMeetsItsStartWithoutASeam) {
  ClipSynth synth(22050);
  // At 55 Hz, 1.37 s holds 75.35 periods, so a plain cut at that length would end in mid-wave.
  for (float seconds : {1.0f, 1.37f, 2.0f}) {
    SCOPED_TRACE(seconds);
    Samples hum = synth.LoopHum(55.0f, seconds);
    float biggestStep = 0;
    for (size_t i = 1; i < hum.size(); ++i)
      biggestStep = std::max(biggestStep, std::fabs(hum[i] - hum[i - 1]));
    // When the clip repeats, the last sample is followed by the first, so that jump may be no
    // larger than the steps already inside the hum.
    EXPECT_LE(std::fabs(hum.front() - hum.back()), biggestStep + 1e-6f);
    EXPECT_GT(Peak(hum), 0.1f);
  }
}

TEST(ClipSynthTest, CombinatorsMixJoinAndScale) {
  ClipSynth synth(1000);
  Samples one(10, 0.5f);
  // At 1000 samples a second, 0.005 s is 5 samples, so the mix is 10 + 5 long. Sample 0 has the
  // first input alone, sample 7 has 0.5 + 0.5 * 0.5 = 0.75, and sample 14 has the second alone at
  // 0.25.
  Samples mixed = synth.Mix(one, one, 0.005f, 0.5f);
  ASSERT_EQ(mixed.size(), 15u);
  EXPECT_FLOAT_EQ(mixed[0], 0.5f);
  EXPECT_FLOAT_EQ(mixed[7], 0.75f);
  EXPECT_FLOAT_EQ(mixed[14], 0.25f);
  EXPECT_EQ(ClipSynth::Concat(one, one).size(), 20u);
  EXPECT_FLOAT_EQ(Peak(ClipSynth::Normalize(one, 0.9f)), 0.9f);
  // Silence has no peak to scale by and must come back unchanged.
  EXPECT_EQ(ClipSynth::Normalize(Samples(5, 0.0f)), Samples(5, 0.0f));
  Samples buzz = synth.Tremolo(Samples(1000, 1.0f), 10.0f, 1.0f);
  EXPECT_LT(*std::min_element(buzz.begin(), buzz.end()), 0.01f);
  // A clip never holds samples past full scale.
  AudioClipPtr loud = synth.MakeClip("loud", ClipSynth::Gain(one, 4.0f));
  // The gain makes 0.5 * 4 = 2.0, which the clip limits to 1.0.
  EXPECT_FLOAT_EQ(loud->samples()[0], 1.0f);
}

}  // namespace
}  // namespace engine

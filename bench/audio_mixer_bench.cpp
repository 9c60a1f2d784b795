// What mixing costs the audio thread: one 512-frame stereo block with N voices at 48 kHz.
#include <benchmark/benchmark.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/clip_synth.h"

namespace {

void BM_MixBlock(benchmark::State& state) {
  engine::ClipSynth synth(44100);
  engine::AudioClipPtr hum = synth.MakeClip("hum", synth.LoopHum(55.0f, 2.0f));
  engine::AudioMixer mixer;
  for (int i = 0; i < state.range(0); ++i)
    mixer.Start({.clip = hum, .volume = 0.2f, .pitch = 1.0f + 0.01f * i, .loop = true});
  std::vector<float> out(2 * 512);
  for (auto _ : state) {
    mixer.Mix(out.data(), 512, 2, 48000);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(8)->Arg(32);

void BM_SynthGameSounds(benchmark::State& state) {
  // A start-up's worth of clips: what building every game sound in code costs.
  for (auto _ : state) {
    engine::ClipSynth synth(44100);
    const float fanfare[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    benchmark::DoNotOptimize(synth.Tone(engine::Waveform::Square, 1200, 0.04f));
    benchmark::DoNotOptimize(synth.Sweep(engine::Waveform::Sine, 300, 900, 0.2f));
    benchmark::DoNotOptimize(synth.Noise(0.4f, engine::Envelope::Pluck(0.3f), 0, 3000));
    benchmark::DoNotOptimize(synth.Arpeggio(engine::Waveform::Triangle, fanfare, 0.12f));
    benchmark::DoNotOptimize(synth.LoopHum(55.0f, 2.0f));
  }
}
BENCHMARK(BM_SynthGameSounds);

}  // namespace

BENCHMARK_MAIN();

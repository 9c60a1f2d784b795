/*
 * Makes the game's sounds in code instead of loading them from files. Synthesize builds sample
 * buffers from tones, sweeps, noise and note runs, layers or joins some of them, and wraps each
 * result as a named clip. GetGameSoundClips runs it once and hands out the same read-only set from
 * then on.
 */
#include "game/session/game_sounds.h"

#include <array>

#include "engine/audio/clip_synth.h"

namespace game {

namespace {

using engine::ClipSynth;
using engine::Envelope;
using engine::Waveform;

GameSoundClips Synthesize() {
  ClipSynth synth(22050);
  GameSoundClips c;

  // A low falling buzz for mistakes, a bright rising pair for good news.
  c.wrongItemCollected =
      synth.MakeClip("WrongItemCollected", synth.Sweep(Waveform::Square, 220, 110, 0.35f, {}, 0.5f));
  {
    // Two notes here against three for the correct hit below, so collecting and hitting stay
    // distinct by ear.
    std::array<float, 2> notes{ClipSynth::NoteHz(76), ClipSynth::NoteHz(83)};
    c.correctItemCollected = synth.MakeClip(
        "CorrectItemCollected", synth.Arpeggio(Waveform::Triangle, notes, 0.09f, Envelope::Pluck(0.08f)));
  }
  // Tremolo wraps the finished tone, so its wobble lies over the tone's own envelope.
  c.wrongItemHit = synth.MakeClip(
      "WrongItemHit",
      synth.Tremolo(synth.Tone(Waveform::Saw, 130, 0.4f, {0.005f, 0.1f, 0.6f, 0.1f}, 0.5f), 18, 0.7f));
  {
    std::array<float, 3> notes{ClipSynth::NoteHz(72), ClipSynth::NoteHz(76), ClipSynth::NoteHz(79)};
    c.correctItemHit = synth.MakeClip(
        "CorrectItemHit", synth.Arpeggio(Waveform::Square, notes, 0.07f, Envelope::Pluck(0.06f), 0.4f));
  }
  {
    std::array<float, 5> notes{ClipSynth::NoteHz(60), ClipSynth::NoteHz(64), ClipSynth::NoteHz(67),
                               ClipSynth::NoteHz(72), ClipSynth::NoteHz(76)};
    c.intro =
        synth.MakeClip("Intro", synth.Arpeggio(Waveform::Triangle, notes, 0.14f, Envelope::Pluck(0.2f)));
  }
  {
    std::array<float, 3> chord{ClipSynth::NoteHz(67), ClipSynth::NoteHz(71), ClipSynth::NoteHz(74)};
    std::array<float, 3> run{ClipSynth::NoteHz(67), ClipSynth::NoteHz(71), ClipSynth::NoteHz(74)};
    // The fanfare plays three notes one after another and then the same three together as a chord.
    // The run and chord arrays hold equal values, so a change of key has to be made in both.
    auto fanfare = synth.Arpeggio(Waveform::Square, run, 0.12f, Envelope::Pluck(0.1f), 0.4f);
    fanfare = ClipSynth::Concat(std::move(fanfare),
                                synth.Chord(Waveform::Triangle, chord, 0.6f, {0.01f, 0.2f, 0.5f, 0.2f}));
    c.levelCompleted = synth.MakeClip("LevelCompleted", std::move(fanfare));
  }
  c.conveyorBackground = synth.MakeClip("ConveyorBackground", synth.LoopHum(55, 2.0f, 0.25f));
  c.swipe = synth.MakeClip("Swipe", synth.Noise(0.25f, {0.02f, 0.1f, 0.4f, 0.1f}, 6000, 1500, 0.6f));
  c.ballThrow = synth.MakeClip("BallThrow", synth.Sweep(Waveform::Sine, 300, 900, 0.15f, {}, 0.5f));
  // Two layers sound together, a noise burst and a low 90 Hz square tone. The miss below is built
  // the same way, but with a sine tone and smaller final arguments (0.35 and 0.25 against 0.7 and
  // 0.5).
  c.smashCan = synth.MakeClip(
      "SmashCan", synth.Mix(synth.Noise(0.2f, Envelope::Pluck(0.15f), 3000, 200, 0.7f),
                            synth.Tone(Waveform::Square, 90, 0.15f, Envelope::Pluck(0.12f), 0.5f)));
  c.miss =
      synth.MakeClip("Miss", synth.Mix(synth.Noise(0.18f, Envelope::Pluck(0.14f), 900, 80, 0.35f),
                                       synth.Tone(Waveform::Sine, 140, 0.12f, Envelope::Pluck(0.1f), 0.25f)));
  // Glass: bright noise with a few high rings, pitched differently per variant.
  const float rings[3] = {2600, 3100, 3700};
  // Each pass adds two rings to a noise burst, the second at 1.5 times the first: 2600 goes with
  // 3900, 3100 with 4650 and 3700 with 5550. The clips land in glassBreaks in the order of rings,
  // so index 0 is "GlassBreak1". The loop bound must match the size of rings.
  for (int i = 0; i < 3; ++i) {
    auto crash = synth.Noise(0.35f, Envelope::Pluck(0.25f), 0, 2500, 0.6f);
    crash = synth.Mix(std::move(crash),
                      synth.Tone(Waveform::Sine, rings[i], 0.4f, Envelope::Pluck(0.3f), 0.3f), 0.02f);
    crash = synth.Mix(std::move(crash),
                      synth.Tone(Waveform::Sine, rings[i] * 1.5f, 0.3f, Envelope::Pluck(0.2f), 0.2f), 0.06f);
    // Normalize comes after the last layer, so it works on the finished sum and not on a single
    // part.
    c.glassBreaks.push_back(
        synth.MakeClip("GlassBreak" + std::to_string(i + 1), ClipSynth::Normalize(crash)));
  }
  // The beep holds one pitch under a flat envelope, while the end sound after it falls from 660 to
  // 165 Hz, a quarter of where it began.
  c.endSessionBeep =
      synth.MakeClip("EndSessionBeep", synth.Tone(Waveform::Square, 880, 1.4f, Envelope::Flat(), 0.35f));
  c.endSession = synth.MakeClip("EndSession", synth.Sweep(Waveform::Square, 660, 165, 0.9f, {}, 0.45f));
  c.buttonClick =
      synth.MakeClip("ButtonClick", synth.Tone(Waveform::Sine, 1200, 0.04f, Envelope::Pluck(0.03f), 0.5f));
  {
    std::array<float, 8> tune{ClipSynth::NoteHz(60), ClipSynth::NoteHz(67), ClipSynth::NoteHz(64),
                              ClipSynth::NoteHz(67), ClipSynth::NoteHz(57), ClipSynth::NoteHz(64),
                              ClipSynth::NoteHz(60), ClipSynth::NoteHz(64)};
    c.backgroundMusic = synth.MakeClip(
        "BackgroundMusic", synth.Arpeggio(Waveform::Triangle, tune, 0.25f, {0.01f, 0.1f, 0.5f, 0.05f}, 0.3f));
  }
  return c;
}

}  // namespace

const GameSoundClips& GetGameSoundClips() {
  // A function-local static is built on the first call, even when several threads arrive together,
  // so that first caller waits for the whole synthesis. Calling this early keeps the wait out of
  // play. The returned reference stays valid until the program's statics are destroyed.
  static const GameSoundClips clips = Synthesize();
  return clips;
}

}  // namespace game

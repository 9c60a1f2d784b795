// The mixer's output levels, mute and pause, voice ends and loops, and mixing on another thread
// while the main thread changes voices.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/audio/audio_mixer.h"

namespace engine {
namespace {

AudioClipPtr Constant(float value, size_t samples, int rate = 1000) {
  return MakeAudioClip("dc", rate, std::vector<float>(samples, value));
}

TEST(AudioMixerTest, OutputFollowsVolumeMuteAndMaster) {
  struct Case {
    const char* what;
    float volume;
    bool mute;
    bool masterMute;
    float master;
    float expected;
  };
  const Case cases[] = {
      {"full", 1.0f, false, false, 1.0f, 0.5f},           {"half volume", 0.5f, false, false, 1.0f, 0.25f},
      {"master volume", 1.0f, false, false, 0.5f, 0.25f}, {"muted voice", 1.0f, true, false, 1.0f, 0.0f},
      {"master mute", 1.0f, false, true, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioMixer mixer;
    mixer.SetMasterMute(c.masterMute);
    mixer.SetMasterVolume(c.master);
    VoiceId id = mixer.Start({.clip = Constant(0.5f, 1000), .volume = c.volume, .mute = c.mute});
    float out[2 * 100];
    mixer.Mix(out, 100, 2, 1000);
    EXPECT_FLOAT_EQ(out[0], c.expected);
    EXPECT_FLOAT_EQ(out[199], c.expected);
    // Silent or not, the voice moves on.
    EXPECT_NEAR(mixer.Voice(id)->positionSeconds, 0.1, 1e-9);
  }
}

TEST(AudioMixerTest, VoicesEndAfterTheirSamplesAndLoopsWrap) {
  AudioMixer mixer;
  VoiceId once = mixer.Start({.clip = Constant(0.25f, 50)});
  VoiceId looped = mixer.Start({.clip = Constant(0.25f, 50), .loop = true});
  float out[80];
  mixer.Mix(out, 80, 1, 1000);
  EXPECT_FLOAT_EQ(out[10], 0.5f);
  EXPECT_FLOAT_EQ(out[60], 0.25f);  // only the loop is left
  EXPECT_FALSE(mixer.IsSounding(once));
  EXPECT_TRUE(mixer.IsSounding(looped));
  EXPECT_NEAR(mixer.Voice(looped)->positionSeconds, 0.03, 1e-9);
}

TEST(AudioMixerTest, PauseHoldsPlaceAndPitchChangesRate) {
  AudioMixer mixer;
  VoiceId a = mixer.Start({.clip = Constant(0.5f, 1000), .pitch = 2.0f});
  VoiceId b = mixer.Start({.clip = Constant(0.5f, 1000)});
  mixer.SetPaused(b, true);
  mixer.Advance(0.1);
  EXPECT_NEAR(mixer.Voice(a)->positionSeconds, 0.2, 1e-9);
  EXPECT_NEAR(mixer.Voice(b)->positionSeconds, 0.0, 1e-9);
  EXPECT_FALSE(mixer.IsAudible(b));
  mixer.SetMasterPause(true);
  mixer.Advance(0.1);
  EXPECT_NEAR(mixer.Voice(a)->positionSeconds, 0.2, 1e-9);
  float out[10];
  mixer.Mix(out, 10, 1, 1000);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(AudioMixerTest, RefusesEmptyClipsAndOffsetsPastTheEnd) {
  AudioMixer mixer;
  EXPECT_EQ(mixer.Start({}), 0u);
  EXPECT_EQ(mixer.Start({.clip = Constant(0.5f, 0)}), 0u);
  EXPECT_EQ(mixer.Start({.clip = Constant(0.5f, 100), .startSeconds = 0.2}), 0u);
  VoiceId looped = mixer.Start({.clip = Constant(0.5f, 100), .loop = true, .startSeconds = 0.25});
  EXPECT_NEAR(mixer.Voice(looped)->positionSeconds, 0.05, 1e-9);
  mixer.Stop(12345);  // unknown ids are ignored
  EXPECT_EQ(mixer.Voices().size(), 1u);
}

// The audio thread mixes while the main thread starts voices on fresh clips, drops its own
// references and stops them: the mixer must keep each clip alive for as long as it reads it.
TEST(AudioMixerTest, MixingOnAnotherThreadWhileVoicesChange) {
  AudioMixer mixer;
  std::atomic<bool> done{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    float out[2 * 64];
    while (!done.load()) {
      mixer.Mix(out, 64, 2, 48000);
      blocks.fetch_add(1);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    VoiceId id = mixer.Start({.clip = Constant(0.1f, 256, 48000), .loop = (i % 3 == 0)});
    mixer.SetVolume(id, 0.5f);
    mixer.SetMute(id, i % 2 == 0);
    if (i % 4 == 0) mixer.Stop(id);
    if (i % 100 == 0) mixer.StopAll();
  }
  // Let the audio thread run at least a few blocks without waiting on time.
  while (blocks.load() < 10) std::this_thread::yield();
  done = true;
  audio.join();
  mixer.StopAll();
  EXPECT_TRUE(mixer.Voices().empty());
}

}  // namespace
}  // namespace engine

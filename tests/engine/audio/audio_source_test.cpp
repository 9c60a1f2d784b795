// AudioSource timing, restart, stop, mute, loop and one-shots against the null device, in game time.
#include <gtest/gtest.h>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_settings.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// A clip of `seconds` at 1 kHz, so lengths are exact.
AudioClipPtr ClipOf(const std::string& name, double seconds) {
  // The cast drops any fraction of a sample; the lengths used here come out whole, such as 0.5 s
  // as 500 samples.
  return MakeAudioClip(name, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.5f));
}

// Each test gets a new engine with one speaker and a half-second clip. The tests drive the source,
// advance game time through the engine, then compare what the source says with the voices the null
// device holds.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These settings are static and outlive the fixture, so a value left by an earlier test would
    // otherwise leak into this one.
    AudioSettings::masterMute = false;
    AudioListener::SetPause(false);
    AudioListener::volume = 1.0f;
    source = &GameObject::Create("Speaker").AddComponent<AudioSource>();
    source->clip = ClipOf("beep", 0.5);
    device = AudioModule::Get()->nullDevice();
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    AudioSettings::masterMute = false;
    AudioListener::SetPause(false);
  }

  // Built with the fixture, before SetUp creates objects and asks for the audio module.
  Engine e;
  // Not owned. Tests that destroy the component or its object must not touch this pointer after
  // the next Step.
  AudioSource* source = nullptr;
  // The device in place at SetUp; a test that installs another one has to look at that one from
  // then on.
  NullAudioDevice* device = nullptr;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthInGameTime) {
  e.Step();
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(device->Voices().size(), 1u);
  // Stops two sixtieths of a second short of the end, about 0.467 s, where the clip must still
  // sound. The next run completes 0.5 s and must end it.
  e.RunGameSeconds(0.5 - 2.0 / 60);
  EXPECT_TRUE(source->isPlaying());
  e.RunGameSeconds(2.0 / 60);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->Voices().empty());
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStart) {
  source->Play();
  e.RunGameSeconds(0.3);
  source->Play();
  EXPECT_NEAR(source->timeSeconds(), 0.0, 1e-9);
  e.RunGameSeconds(0.3);  // 0.6 s after the first start: only the restart keeps it going
  EXPECT_TRUE(source->isPlaying());
  // A restart replaces the running voice instead of adding one, while the device's start count
  // still goes up to 2.
  EXPECT_EQ(device->Voices().size(), 1u);
  EXPECT_EQ(device->StartCount("beep"), 2);
  // Brings the restarted pass to 0.3 + 0.2 = 0.5 s, the full clip.
  e.RunGameSeconds(0.2);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayWhenNotPlayingStartsOnceAcrossRepeatedRequests) {
  // Longer than the 10 steps of 0.1 s below, so the clip can't run out and cause a rightful second
  // start.
  source->clip = ClipOf("tick", 1.5);
  for (int i = 0; i < 10; ++i) {
    if (!source->isPlaying()) source->Play();
    e.RunGameSeconds(0.1);
  }
  EXPECT_EQ(device->StartCount("tick"), 1);
}

TEST_F(AudioSourceTest, StopEndsAtOnce) {
  source->Play();
  e.RunFrames(3);
  source->Stop();
  // No frame runs between Stop and these checks: the voice has to be gone from the device at once.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->Voices().empty());
  source->Stop();  // stopping a stopped source is fine
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, MutedSourceStillPlaysUnheard) {
  source->mute = true;
  source->Play();
  // A copy from this moment. Only its id is used later; the current state is asked from the
  // device.
  VoiceState v = device->Voices().at(0);
  EXPECT_TRUE(v.mute);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(device->IsAudible(v.id));
  EXPECT_FALSE(source->isHeard());
  e.RunGameSeconds(0.2);
  EXPECT_TRUE(source->isPlaying());
  source->mute = false;  // a field change reaches the voice by the end of the frame
  // isHeard already follows the field here, before the frame that carries the change to the
  // device.
  EXPECT_TRUE(source->isHeard());
  e.Step();
  EXPECT_TRUE(device->IsAudible(v.id));
  source->SetMute(true);  // the setter reaches it at once
  EXPECT_FALSE(device->IsAudible(v.id));
  // With the 0.2 s and the single frame before, this passes 0.5 s: muted time counts towards the
  // clip's length.
  e.RunGameSeconds(0.3);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, MasterMuteSilencesWithoutStopping) {
  source->Play();
  // The same id is checked to the end, which shows that the voice is silenced and heard again, not
  // stopped and replaced.
  VoiceId id = device->Voices().at(0).id;
  AudioSettings::masterMute = true;
  EXPECT_FALSE(source->isHeard());
  // The device learns of the static flag during a frame, so each change needs a Step before
  // IsAudible is checked.
  e.Step();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(device->IsSounding(id));
  EXPECT_FALSE(device->IsAudible(id));
  AudioSettings::masterMute = false;
  e.Step();
  EXPECT_TRUE(device->IsAudible(id));
}

TEST_F(AudioSourceTest, PitchScalesHowLongItPlays) {
  struct Case {
    float pitch;
    double playsFor;
  };
  // Playing time is clip length divided by pitch: 0.5 / 0.5 = 1.0 s and 0.5 / 2 = 0.25 s. Every
  // case must run to its end, as the next one reuses the source.
  for (Case c : {Case{1.0f, 0.5}, Case{0.5f, 1.0}, Case{2.0f, 0.25}}) {
    SCOPED_TRACE(c.pitch);
    source->pitch = c.pitch;
    source->Play();
    e.RunGameSeconds(c.playsFor - 2.0 / 60);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(device->Voices().empty());
    e.RunGameSeconds(2.0 / 60);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(device->Voices().empty());
  }
}

TEST_F(AudioSourceTest, LoopPlaysUntilStopped) {
  source->clip = ClipOf("hum", 1.0);
  source->loop = true;
  source->Play();
  e.RunGameSeconds(5.25);
  EXPECT_TRUE(source->isPlaying());
  ASSERT_EQ(device->Voices().size(), 1u);
  // Five full passes leave 5.25 - 5 = 0.25 s. The tolerance of 0.02 is a little more than a
  // sixtieth of a second.
  EXPECT_NEAR(device->Voices()[0].positionSeconds, 0.25, 0.02);
  EXPECT_NEAR(source->timeSeconds(), 0.25, 0.02);
  // Turning the loop off lets the current pass finish.
  source->loop = false;
  // The pass goes from 0.25 to 0.95 s, still inside the clip; the next 0.1 s crosses 1.0 and ends
  // it.
  e.RunGameSeconds(0.7);
  EXPECT_TRUE(source->isPlaying());
  e.RunGameSeconds(0.1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->Voices().empty());
}

TEST_F(AudioSourceTest, OneShotsLayerOverPlayAndStopEndsThem) {
  AudioClipPtr crunch = ClipOf("crunch", 1.0);
  source->PlayOneShot(crunch);
  source->PlayOneShot(crunch);
  source->Play();
  // Each one-shot has a voice of its own, even for the same clip: two shots and the main clip make
  // three.
  EXPECT_EQ(device->Voices().size(), 3u);
  e.RunGameSeconds(0.6);  // the main clip is over, the shots go on
  // One-shots alone are enough for isPlaying to be true.
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(device->Voices().size(), 2u);
  source->Play();  // restarting the main clip leaves the shots alone
  EXPECT_EQ(device->Voices().size(), 3u);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->Voices().empty());

  source->PlayOneShot(crunch, 0.5f);
  EXPECT_FLOAT_EQ(device->Voices().at(0).volume, 0.5f);
  e.RunGameSeconds(1.0);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->Voices().empty());
}

TEST_F(AudioSourceTest, GameTimeStandingStillHoldsTheSound) {
  source->Play();
  e.RunGameSeconds(0.2);
  Time::SetTimeScale(0);
  // Frames go by but game time doesn't. At a sixtieth of a second each, 120 frames would be 2 s,
  // far more than the 0.3 s left in the clip.
  e.RunFrames(120);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(device->Voices().at(0).positionSeconds, source->timeSeconds(), 1e-6);
  Time::SetTimeScale(1);
  // Completes 0.2 + 0.3 = 0.5 s, so the frozen frames must have added nothing.
  e.RunGameSeconds(0.3);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
  source->Play();
  e.RunGameSeconds(0.2);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  // A paused source says it isn't playing, yet its voice stays on the device and holds the
  // position.
  EXPECT_TRUE(device->Voices().at(0).paused);
  // Four times the clip's length, so a pause that let time run on would show after UnPause.
  e.RunGameSeconds(2.0);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  // Reaches 0.2 + 0.25 = 0.45 s, just before the end; the next 0.1 s goes past it.
  e.RunGameSeconds(0.25);
  EXPECT_TRUE(source->isPlaying());
  e.RunGameSeconds(0.1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingStopsTheSound) {
  // Looping rules out that the sound ended by itself, so silence below can only come from the
  // deactivation or the destruction.
  source->loop = true;
  source->Play();
  source->gameObject().SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->Voices().empty());
  {
    // The inner block limits the capture to this one refused Play.
    LogCapture log;
    source->Play();  // an inactive source cannot play
    EXPECT_TRUE(log.ContainsSubstring("cannot play"));
  }
  EXPECT_TRUE(device->Voices().empty());
  source->gameObject().SetActive(true);
  source->Play();
  Destroy(&source->gameObject());
  // Unlike SetActive(false), which is checked at once above, destruction is given a frame before
  // the voices are checked.
  e.Step();
  EXPECT_TRUE(device->Voices().empty());
  e.RunFrames(2);  // the module no longer walks the destroyed source
}

TEST_F(AudioSourceTest, DestroyingTheComponentAloneStopsItsSounds) {
  source->loop = true;
  source->Play();
  // Both the loop and this 1 s shot would outlast the single frame below, so the destruction has
  // to end both kinds of voice.
  source->PlayOneShot(ClipOf("shot", 1.0));
  Destroy(source);
  e.Step();
  EXPECT_TRUE(device->Voices().empty());
  e.RunFrames(2);
}

TEST_F(AudioSourceTest, PlayWithoutAClipWarns) {
  source->clip = nullptr;
  // Has to exist before Play, or the warning would not be captured.
  LogCapture log;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.ContainsSubstring("has no clip"));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysInTheFirstFrame) {
  auto& other = GameObject::Create("Belt").AddComponent<AudioSource>();
  other.clip = ClipOf("belt", 1.0);
  other.loop = true;
  // Set after AddComponent and still effective, because the sound starts in the first frame and
  // not when the component is added.
  other.playOnAwake = true;
  EXPECT_FALSE(other.isPlaying());
  e.Step();
  EXPECT_TRUE(other.isPlaying());
  EXPECT_EQ(device->StartCount("belt"), 1);
}

TEST_F(AudioSourceTest, ANewDeviceTakesOverWhatIsSounding) {
  source->clip = ClipOf("hum", 1.0);
  source->loop = true;
  source->Play();
  e.RunGameSeconds(0.4);
  auto next = std::make_unique<NullAudioDevice>();
  // Taken before the move, which leaves next empty.
  NullAudioDevice* fresh = next.get();
  ASSERT_TRUE(AudioModule::Get()->SetDevice(std::move(next)));
  ASSERT_EQ(fresh->Voices().size(), 1u);
  // The new device carries on from the 0.4 s already played instead of starting the clip again.
  EXPECT_NEAR(fresh->Voices()[0].positionSeconds, 0.4, 0.02);
  EXPECT_TRUE(fresh->Voices()[0].loop);
  // Stop has to reach the voice on the new device, so the source must no longer be tied to the old
  // one.
  source->Stop();
  EXPECT_TRUE(fresh->Voices().empty());
}

}  // namespace
}  // namespace engine

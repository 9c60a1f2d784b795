// The SDL sound device on SDL's dummy driver (no sound card needed): it opens and closes, and
// --mute keeps it silent whatever the game's own mute says.
#include "engine/render/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

class SdlAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioDeviceTest, OpensOnTheDummyDriverAndClosesTwiceSafely) {
  SdlAudioDevice device;
  ASSERT_TRUE(device.Open());
  EXPECT_GT(device.sampleRate(), 0);
  EXPECT_GT(device.channels(), 0);
  EXPECT_EQ(device.name(), "sdl");
  device.Close();
  device.Close();
}

TEST_F(SdlAudioDeviceTest, SilencedStaysMutedWhenTheGameUnmutes) {
  SdlAudioDevice silenced(true);
  ASSERT_TRUE(silenced.Open());
  EXPECT_TRUE(silenced.mixer().masterMute());
  silenced.SetMasterMute(false);
  EXPECT_TRUE(silenced.mixer().masterMute());
  silenced.Close();  // the dummy driver has one output

  SdlAudioDevice normal;
  ASSERT_TRUE(normal.Open());
  normal.SetMasterMute(true);
  EXPECT_TRUE(normal.mixer().masterMute());
  normal.SetMasterMute(false);
  EXPECT_FALSE(normal.mixer().masterMute());
}

}  // namespace
}  // namespace engine

#include "apps/sortsmash/app_options.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(DesktopOptionsTest, WindowScreenshotAndFrames) {
  ParseResult r = ParseAppOptions({"--window", "1600x900", "--fullscreen", "--mute", "--screenshot",
                                   "out/a.png", "--frames=240", "--bench-frames", "50"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.windowWidth, 1600);
  EXPECT_EQ(r.options.windowHeight, 900);
  EXPECT_TRUE(r.options.fullscreen);
  EXPECT_TRUE(r.options.mute);
  EXPECT_EQ(r.options.screenshotPath, "out/a.png");
  EXPECT_EQ(r.options.frames, 240);
  EXPECT_EQ(r.options.benchFrames, 50);
  EXPECT_FALSE(r.options.headless);
}

TEST(DesktopOptionsTest, DefaultsAreTheStandardWindow) {
  ParseResult r = ParseAppOptions({});
  EXPECT_EQ(r.options.windowWidth, 1280);
  EXPECT_EQ(r.options.windowHeight, 720);
  EXPECT_TRUE(r.options.screenshotPath.empty());
}

TEST(DesktopOptionsTest, BadValuesAreRefusedWithTheFlagNamed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--window", "1280"},      {"--window", "0x720"},    {"--window", "99999x720"}, {"--window", "axb"},
      {"--screenshot", "a.jpg"}, {"--screenshot", ".png"}, {"--frames", "0"},         {"--frames", "-3"},
      {"--frames", "ten"},       {"--bench-frames", "0"},  {"--fullscreen=yes"},      {"--frames"}};
  for (const auto& args : bad) {
    ParseResult r = ParseAppOptions(args);
    EXPECT_NE(r.error.find(args[0].substr(0, args[0].find('='))), std::string::npos)
        << args[0] << ": " << r.error;
  }
}

TEST(DesktopOptionsTest, GyroRigOpensInTheWindowOnly) {
  ParseResult r = ParseAppOptions({"--gyro-rig", "--window", "800x600"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.gyroRig);
  EXPECT_FALSE(ParseAppOptions({}).options.gyroRig);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--gyro-rig", "--headless"}, {"--demo", "--gyro-rig"}, {"--gyro-rig", "--autoplay"}}) {
    EXPECT_NE(ParseAppOptions(args).error.find("--gyro-rig"), std::string::npos) << args[0] << " " << args[1];
  }
}

}  // namespace
}  // namespace app

/*
 * Feeds argument lists to ParseAppOptions and checks the ParseResult that comes back. For an
 * accepted line the error is empty and the parsed options are compared with the values given. For
 * a refused line the tests look only for the flag's name in the error, so the rest of the wording
 * can change without breaking them. The tests share no state and can run in any order.
 */
#include "apps/sortsmash/app_options.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(DesktopOptionsTest, WindowScreenshotAndFrames) {
  // Both ways of giving a value are covered: "--frames=240" in one argument and "--bench-frames",
  // "50" in two. --fullscreen and --mute take no value, so the argument after each must still be
  // read as a flag.
  ParseResult r = ParseAppOptions({"--window", "1600x900", "--fullscreen", "--mute", "--screenshot",
                                   "out/a.png", "--frames=240", "--bench-frames", "50"});
  // Stops the test here on a refused line, since the options would then say nothing useful.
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
  // The list holds no program name; its first element is already an option.
  ParseResult r = ParseAppOptions({});
  EXPECT_EQ(r.options.windowWidth, 1280);
  EXPECT_EQ(r.options.windowHeight, 720);
  EXPECT_TRUE(r.options.screenshotPath.empty());
}

TEST(DesktopOptionsTest, BadValuesAreRefusedWithTheFlagNamed) {
  // A window size needs two numbers around an "x", so "1280" and "axb" fail, as do a zero width
  // and one of 99999. A screenshot path needs the .png ending and a name before it. The last entry
  // is a flag whose value is missing.
  const std::vector<std::vector<std::string>> bad = {
      {"--window", "1280"},      {"--window", "0x720"},    {"--window", "99999x720"}, {"--window", "axb"},
      {"--screenshot", "a.jpg"}, {"--screenshot", ".png"}, {"--frames", "0"},         {"--frames", "-3"},
      {"--frames", "ten"},       {"--bench-frames", "0"},  {"--fullscreen=yes"},      {"--frames"}};
  for (const auto& args : bad) {
    ParseResult r = ParseAppOptions(args);
    // The flag is the first argument up to any "=": "--fullscreen=yes" gives "--fullscreen".
    // Without an "=", find returns npos and substr keeps the whole argument. A line wrongly
    // accepted fails too, because an empty error contains no flag.
    EXPECT_NE(r.error.find(args[0].substr(0, args[0].find('='))), std::string::npos)
        << args[0] << ": " << r.error;
  }
}

TEST(DesktopOptionsTest, GyroRigOpensInTheWindowOnly) {
  ParseResult r = ParseAppOptions({"--gyro-rig", "--window", "800x600"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.gyroRig);
  EXPECT_FALSE(ParseAppOptions({}).options.gyroRig);
  // The flag comes second in the --demo case, so the refusal must not depend on argument order,
  // and the error must still name --gyro-rig.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--gyro-rig", "--headless"}, {"--demo", "--gyro-rig"}, {"--gyro-rig", "--autoplay"}}) {
    EXPECT_NE(ParseAppOptions(args).error.find("--gyro-rig"), std::string::npos) << args[0] << " " << args[1];
  }
}

TEST(DesktopOptionsTest, ThePropSheetOpensInTheWindowOnly) {
  // A screenshot may be combined with the prop sheet, unlike the modes refused below.
  ParseResult r = ParseAppOptions({"--prop-sheet", "--window", "640x360", "--screenshot", "props.png"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.propSheet);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--prop-sheet", "--headless"}, {"--demo", "--prop-sheet"}, {"--prop-sheet", "--autoplay"}}) {
    EXPECT_NE(ParseAppOptions(args).error.find("--prop-sheet"), std::string::npos)
        << args[0] << " " << args[1];
  }
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(RoomPlayerOptionsTest, TheRoomPlayerTakesItsRoomServersAndPlayers) {
  ParseResult r = ParseAppOptions({"--headless", "--autoplay", "--room", "Kitchen", "--create", "--players",
                                   "3", "--server", "10.0.0.2:6000", "--accounts", "http://10.0.0.2:8080"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.room, "Kitchen");
  EXPECT_TRUE(r.options.createRoom);
  EXPECT_EQ(r.options.roomPlayers, 3);
  // --server is split into a host and a port override. Comparing whole vectors also fixes the
  // order and rules out extra overrides.
  EXPECT_EQ(r.options.settingOverrides, (std::vector<std::string>{"rooms.host=10.0.0.2", "rooms.port=6000",
                                                                  "accounts.url=http://10.0.0.2:8080"}));
  // A player joining without --create counts as one.
  EXPECT_EQ(ParseAppOptions({"--headless", "--autoplay", "--room", "K"}).options.roomPlayers, 1);
}

TEST(RoomPlayerOptionsTest, AWindowRoomPlayerTakesItsPictureWhenAStateHolds) {
  ParseResult r = ParseAppOptions({"--autoplay", "--room", "Kitchen", "--screenshot", "ball.png",
                                   "--screenshot-when", "remote-ball", "--phone-at", "1.2,1,-1.25"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(WantsWindow(r.options));
  EXPECT_EQ(r.options.screenshotWhen, "remote-ball");
  // Must hold before the dereference below, which is undefined on an empty optional.
  ASSERT_TRUE(r.options.phoneAt);
  EXPECT_EQ(*r.options.phoneAt, (std::vector<float>{1.2f, 1.0f, -1.25f}));
  EXPECT_FALSE(WantsWindow(ParseAppOptions({"--autoplay", "--room", "K"}).options))
      << "without a window asked for, the room player stays headless";
}

TEST(RoomPlayerOptionsTest, BadRoomPlayerLinesAreRefusedWithTheFlagNamed) {
  // Each line is paired with the flag to be named, since the first argument is often not the one
  // at fault. Some flags need others: --room needs --autoplay, and --players needs --create. With
  // --create, 3 players pass in the test above, while 0 and 6 are refused here. --phone-at takes
  // exactly three numbers within limits, so "1,2,30" fails on its last one.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--room", "K"}, "--room"},
      {{"--headless", "--room", "K"}, "--room"},
      {{"--headless", "--autoplay", "--create"}, "--create"},
      {{"--headless", "--autoplay", "--room", "K", "--players", "3"}, "--players"},
      {{"--headless", "--autoplay", "--room", "K", "--create", "--players", "6"}, "--players"},
      {{"--headless", "--autoplay", "--room", "K", "--create", "--players", "0"}, "--players"},
      {{"--headless", "--autoplay", "--room", ""}, "--room"},
      {{"--server", "host"}, "--server"},
      {{"--server", "host:0"}, "--server"},
      {{"--server", ":5055"}, "--server"},
      {{"--accounts", "ftp://x"}, "--accounts"},
      {{"--leave-after", "-1"}, "--leave-after"},
      {{"--autoplay", "--room", "K", "--screenshot-when", "room-list"}, "--screenshot-when"},
      {{"--autoplay", "--screenshot", "a.png", "--screenshot-when", "room-list"}, "--screenshot-when"},
      {{"--autoplay", "--room", "K", "--screenshot", "a.png", "--screenshot-when", "later"},
       "--screenshot-when"},
      {{"--autoplay", "--room", "K", "--create", "--screenshot", "a.png", "--screenshot-when", "room-list"},
       "--screenshot-when"},
      {{"--autoplay", "--room", "K", "--phone-at", "1,2"}, "--phone-at"},
      {{"--autoplay", "--room", "K", "--phone-at", "1,2,3,4"}, "--phone-at"},
      {{"--autoplay", "--room", "K", "--phone-at", "1,x,3"}, "--phone-at"},
      {{"--autoplay", "--room", "K", "--phone-at", "1,2,30"}, "--phone-at"},
      {{"--autoplay", "--phone-at", "1,2,3"}, "--phone-at"},
  };
  for (const auto& [args, flag] : bad) {
    ParseResult r = ParseAppOptions(args);
    EXPECT_NE(r.error.find(flag), std::string::npos) << args.back() << ": " << r.error;
  }
}

}  // namespace
}  // namespace app

// Command-line options of the sortsmash executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
  bool headless = false;
  double seconds = 60.0;  // game seconds the headless runner runs
  bool secondsGiven = false;
  bool sessionOnly = false;  // a single-player session in "Level" without menus
  uint64_t seed = 1;
  std::string profile = "default";
  std::vector<std::string> settingOverrides;  // "key=value"
  bool help = false;
  bool autoplay = false;        // a bot plays one single-player game
  bool autoplayRandom = false;  // the bot taps at random instead
  int games = 1;                // games the bot plays in a row from the main menu
  // The desktop window.
  int windowWidth = 1280, windowHeight = 720;
  bool fullscreen = false;
  bool windowGiven = false;  // --window or --fullscreen: the autoplay bot plays in the window
  bool mute = false;
  std::string screenshotPath;  // non-empty: run `frames` frames, save the last, quit
  int frames = 120;
  bool demo = false;          // the renderer's showcase scene instead of the game
  std::string roomPassword;   // --room-password: the room's, made with it or joined with it
  std::string displayName;    // --name: kept in the profile before anything signs in
  bool propSheet = false;     // every prop labelled with its material, instead of the game
  bool gyroRig = false;       // the window opens on the "Gyro Rig" scene instead of the game
  bool placementBot = false;  // a bot walks the safety warning, the scan and the placement
  int benchFrames = 0;        // > 0: time this many rendered frames and quit
  bool verbose = false;       // every log line on the terminal, not only warnings and errors once each
  // The room player (--autoplay --room NAME): signs in, joins or creates the room and plays its game.
  std::string room;
  bool createRoom = false;
  int roomPlayers = 1;      // the master starts once this many players are in the room
  double leaveAfter = 0;    // > 0: the player leaves its room this many seconds into the game
  std::string accountsUrl;  // --accounts: the same as --set accounts.url=URL
  // With --room and --screenshot: the picture is taken in the first frame in which this holds
  // ("room-list" or "remote-ball"); empty: after --frames frames.
  std::string screenshotWhen;
  std::optional<std::vector<float>> phoneAt;  // --phone-at X,Y,Z: where the room player's phone stands
};

struct ParseResult {
  AppOptions options;
  std::string error;  // empty when the command line was fine
};

ParseResult ParseAppOptions(const std::vector<std::string>& args);
std::string AppHelpText();
// Whether a mode that runs headless by default (--autoplay) was asked to show a window.
bool WantsWindow(const AppOptions& options);

}  // namespace app
